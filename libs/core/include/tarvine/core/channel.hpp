#pragma once

// Channels between the program's threads: a multi-producer, single-consumer
// queue (unbounded, or bounded where a consumer must hold producers back)
// and a one-shot reply slot. A queue stays open while any sender lives; the
// receiver sees the end once every sender is gone and the queue is drained.
// A send to a receiver that is gone hands the message back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace tarvine::core {

enum class RecvError {
    Empty,         // try_recv: nothing queued yet
    Timeout,       // recv_until: the deadline passed with nothing queued
    Disconnected,  // nothing queued and nothing can arrive any more
};

// "receiving on an empty and disconnected channel", ...
[[nodiscard]] constexpr std::string_view message(RecvError e) {
    switch (e) {
        case RecvError::Empty: return "receiving on an empty channel";
        case RecvError::Timeout: return "timed out waiting on channel";
        case RecvError::Disconnected: return "receiving on an empty and disconnected channel";
    }
    return "receiving on an empty and disconnected channel";
}

inline constexpr std::string_view kSendDisconnected = "sending on a disconnected channel";

template <class T> class Sender;
template <class T> class Receiver;
template <class T> std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);
template <class T> class ReplySender;
template <class T> class ReplyReceiver;
template <class T> std::pair<ReplySender<T>, ReplyReceiver<T>> reply_channel();

namespace channel_detail {

template <class T>
struct State {
    std::mutex mutex;
    std::condition_variable readable;
    std::condition_variable writable;
    std::deque<T> queue;
    std::size_t capacity = 0;  // 0: unbounded
    std::size_t senders = 1;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
public:
    Sender(const Sender& other) : state_(other.state_) { add_ref(); }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender& other) {
        if (this != &other) {
            release();
            state_ = other.state_;
            add_ref();
        }
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Queues the message; on a bounded channel waits for room. Hands the
    // message back when the receiver is gone.
    std::expected<void, T> send(T message) const {
        std::unique_lock lock(state_->mutex);
        if (state_->capacity != 0) {
            state_->writable.wait(lock, [&] {
                return !state_->receiver_alive || state_->queue.size() < state_->capacity;
            });
        }
        if (!state_->receiver_alive) {
            return std::unexpected(std::move(message));
        }
        state_->queue.push_back(std::move(message));
        lock.unlock();
        state_->readable.notify_one();
        return {};
    }

    // As send, but never waits: a full bounded channel hands the message back too.
    std::expected<void, T> try_send(T message) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_alive ||
            (state_->capacity != 0 && state_->queue.size() >= state_->capacity)) {
            return std::unexpected(std::move(message));
        }
        state_->queue.push_back(std::move(message));
        lock.unlock();
        state_->readable.notify_one();
        return {};
    }

    [[nodiscard]] bool receiver_alive() const {
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }
    // Messages queued and not yet received.
    [[nodiscard]] std::size_t queued() const {
        std::lock_guard lock(state_->mutex);
        return state_->queue.size();
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

    void add_ref() {
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    void release() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) state_->readable.notify_all();
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    // Waits for a message; Disconnected once every sender is gone and the
    // queue is empty.
    std::expected<T, RecvError> recv() {
        std::unique_lock lock(state_->mutex);
        state_->readable.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take(lock);
    }

    std::expected<T, RecvError> try_recv() {
        std::unique_lock lock(state_->mutex);
        if (state_->queue.empty()) {
            return std::unexpected(state_->senders == 0 ? RecvError::Disconnected : RecvError::Empty);
        }
        return take(lock);
    }

    // A queued message is returned even when the deadline has passed.
    template <class Clock, class Duration>
    std::expected<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
        std::unique_lock lock(state_->mutex);
        const bool ready = state_->readable.wait_until(
            lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
        if (!ready) return std::unexpected(RecvError::Timeout);
        return take(lock);
    }

    [[nodiscard]] std::size_t queued() const {
        std::lock_guard lock(state_->mutex);
        return state_->queue.size();
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t capacity);
    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

    std::expected<T, RecvError> take(std::unique_lock<std::mutex>& lock) {
        if (state_->queue.empty()) return std::unexpected(RecvError::Disconnected);
        T message = std::move(state_->queue.front());
        state_->queue.pop_front();
        lock.unlock();
        if (state_->capacity != 0) state_->writable.notify_one();
        return message;
    }

    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            // Messages still queued are destroyed here, outside the lock: they
            // may own reply slots whose waiters must see the end.
            dropped.swap(state_->queue);
        }
        state_->writable.notify_all();
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<channel_detail::State<T>>();
    state->capacity = capacity;
    return {Sender<T>(state), Receiver<T>(state)};
}

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
    return make_channel<T>(0);
}

// Capacity 0 is taken as 1.
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
    return make_channel<T>(capacity == 0 ? 1 : capacity);
}

// One value from one producer to one waiter. The waiter sees Disconnected
// when the sending half is dropped without a value.
namespace reply_detail {

template <class T>
struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<T> value;
    bool sender_alive = true;
    bool receiver_alive = true;
};

}  // namespace reply_detail

template <class T>
class ReplySender {
public:
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ~ReplySender() { release(); }

    // Hands the value back when the waiter is gone. Sending uses the slot up.
    std::expected<void, T> send(T value) && {
        auto state = std::move(state_);
        if (!state) return std::unexpected(std::move(value));
        {
            std::lock_guard lock(state->mutex);
            state->sender_alive = false;
            if (!state->receiver_alive) return std::unexpected(std::move(value));
            state->value.emplace(std::move(value));
        }
        state->ready.notify_all();
        return {};
    }

    [[nodiscard]] bool receiver_alive() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

private:
    friend std::pair<ReplySender<T>, ReplyReceiver<T>> reply_channel<T>();
    explicit ReplySender(std::shared_ptr<reply_detail::State<T>> state) : state_(std::move(state)) {}

    void release() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_alive = false;
        }
        state_->ready.notify_all();
        state_.reset();
    }

    std::shared_ptr<reply_detail::State<T>> state_;
};

template <class T>
class ReplyReceiver {
public:
    ReplyReceiver(ReplyReceiver&&) noexcept = default;
    ReplyReceiver& operator=(ReplyReceiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ReplyReceiver(const ReplyReceiver&) = delete;
    ReplyReceiver& operator=(const ReplyReceiver&) = delete;
    ~ReplyReceiver() { release(); }

    std::expected<T, RecvError> recv() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return state_->value.has_value() || !state_->sender_alive; });
        return take();
    }

    std::expected<T, RecvError> try_recv() {
        std::lock_guard lock(state_->mutex);
        if (!state_->value && state_->sender_alive) return std::unexpected(RecvError::Empty);
        return take();
    }

    template <class Clock, class Duration>
    std::expected<T, RecvError> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
        std::unique_lock lock(state_->mutex);
        const bool done = state_->ready.wait_until(
            lock, deadline, [&] { return state_->value.has_value() || !state_->sender_alive; });
        if (!done) return std::unexpected(RecvError::Timeout);
        return take();
    }

private:
    friend std::pair<ReplySender<T>, ReplyReceiver<T>> reply_channel<T>();
    explicit ReplyReceiver(std::shared_ptr<reply_detail::State<T>> state) : state_(std::move(state)) {}

    // Called with the lock held.
    std::expected<T, RecvError> take() {
        if (!state_->value) return std::unexpected(RecvError::Disconnected);
        T value = std::move(*state_->value);
        state_->value.reset();
        return value;
    }

    void release() {
        if (!state_) return;
        std::optional<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->value);
        }
        state_.reset();
    }

    std::shared_ptr<reply_detail::State<T>> state_;
};

template <class T>
std::pair<ReplySender<T>, ReplyReceiver<T>> reply_channel() {
    auto state = std::make_shared<reply_detail::State<T>>();
    return {ReplySender<T>(state), ReplyReceiver<T>(state)};
}

}  // namespace tarvine::core
