#include "audio/block_channel.hpp"

#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <readerwriterqueue/readerwriterqueue.h>

namespace tarvine::desktop::audio {

struct BlockChannelState {
    explicit BlockChannelState(std::size_t cap)
        : capacity(cap),
          // One block in the receiver's hand and one being filled besides the
          // queued ones: the mixer never waits for a block while the queue
          // has room.
          pool(cap + 2),
          ready(cap),
          spare(pool.size()) {
        for (auto& block : pool) {
            if (!spare.try_enqueue(&block)) {
                fmt::print(stderr, "block channel: return queue smaller than the pool\n");
                std::abort();
            }
        }
    }

    const std::size_t capacity;
    std::vector<AudioBlock> pool;
    // Sender to receiver; the sender keeps at most `capacity` queued.
    moodycamel::ReaderWriterQueue<AudioBlock*> ready;
    // Receiver to sender: blocks played or dropped.
    moodycamel::ReaderWriterQueue<AudioBlock*> spare;
    std::atomic<bool> closed{false};
    std::atomic<bool> receiver_gone{false};
};

BlockSender::BlockSender(std::shared_ptr<BlockChannelState> state) : state_(std::move(state)) {}

BlockSender::BlockSender(BlockSender&& other) noexcept
    : state_(std::move(other.state_)), kept_(std::exchange(other.kept_, nullptr)) {}

BlockSender::~BlockSender() {
    if (state_) state_->closed.store(true, std::memory_order_release);
}

bool BlockSender::full() const {
    // Only the sender adds, so this count is never below the true one.
    return state_->ready.size_approx() >= state_->capacity;
}

AudioBlock* BlockSender::acquire() {
    if (kept_ != nullptr) return std::exchange(kept_, nullptr);
    AudioBlock* block = nullptr;
    return state_->spare.try_dequeue(block) ? block : nullptr;
}

bool BlockSender::send(AudioBlock* block) {
    if (receiver_gone() || !state_->ready.try_enqueue(block)) {
        kept_ = block;
        return false;
    }
    return true;
}

bool BlockSender::receiver_gone() const {
    return state_->receiver_gone.load(std::memory_order_acquire);
}

BlockReceiver::BlockReceiver(std::shared_ptr<BlockChannelState> state) : state_(std::move(state)) {}

BlockReceiver::~BlockReceiver() {
    if (state_) state_->receiver_gone.store(true, std::memory_order_release);
}

AudioBlock* BlockReceiver::try_receive() {
    AudioBlock* block = nullptr;
    return state_->ready.try_dequeue(block) ? block : nullptr;
}

void BlockReceiver::release(AudioBlock* block) {
    if (block != nullptr) state_->spare.try_enqueue(block);
}

bool BlockReceiver::closed() const {
    return state_->closed.load(std::memory_order_acquire);
}

std::pair<BlockSender, BlockReceiver> make_block_channel(std::size_t capacity) {
    auto state = std::make_shared<BlockChannelState>(capacity);
    BlockSender sender(state);
    return {std::move(sender), BlockReceiver(std::move(state))};
}

}  // namespace tarvine::desktop::audio
