#include "audio/command_channel.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tarvine::desktop::audio {

struct CommandChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<AudioCommand> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

CommandSender::CommandSender(std::shared_ptr<CommandChannelState> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
}

CommandSender::CommandSender(const CommandSender& other) : state_(other.state_) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
}

CommandSender::CommandSender(CommandSender&& other) noexcept : state_(std::move(other.state_)) {}

CommandSender& CommandSender::operator=(CommandSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
}

CommandSender::~CommandSender() {
    if (!state_) return;
    bool last = false;
    {
        std::lock_guard lock(state_->mutex);
        last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
}

bool CommandSender::send(AudioCommand command) const {
    if (!state_) return false;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return false;
        state_->queue.push_back(std::move(command));
    }
    state_->ready.notify_one();
    return true;
}

CommandReceiver::CommandReceiver(std::shared_ptr<CommandChannelState> state) : state_(std::move(state)) {}

CommandReceiver::~CommandReceiver() {
    if (!state_) return;
    std::deque<AudioCommand> dropped;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    // Project copies held by queued commands go with the receiver.
    dropped.swap(state_->queue);
}

CommandReceiver::Wait CommandReceiver::recv_for(std::chrono::microseconds timeout,
                                                std::optional<AudioCommand>& out) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout,
                           [&] { return !state_->queue.empty() || state_->senders == 0; });
    if (!state_->queue.empty()) {
        out.emplace(std::move(state_->queue.front()));
        state_->queue.pop_front();
        return Wait::kCommand;
    }
    return state_->senders == 0 ? Wait::kClosed : Wait::kTimeout;
}

std::optional<AudioCommand> CommandReceiver::try_recv() {
    std::lock_guard lock(state_->mutex);
    if (state_->queue.empty()) return std::nullopt;
    std::optional<AudioCommand> out(std::move(state_->queue.front()));
    state_->queue.pop_front();
    return out;
}

bool CommandReceiver::has_pending() const {
    std::lock_guard lock(state_->mutex);
    return !state_->queue.empty();
}

std::pair<CommandSender, CommandReceiver> make_command_channel() {
    auto state = std::make_shared<CommandChannelState>();
    CommandSender sender(state);
    return {std::move(sender), CommandReceiver(std::move(state))};
}

}  // namespace tarvine::desktop::audio
