#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "audio/protocol.hpp"

namespace tarvine::desktop::audio {

// Blocks the mixer may run ahead of the output device.
inline constexpr std::size_t kBlockChannelCapacity = 6;

struct BlockChannelState;

// The mixer's end of the bounded block channel. Blocks come from a pool made
// with the channel and travel back on a return queue, so neither end
// allocates or frees while running. Dropping the sender closes the channel.
class BlockSender {
public:
    explicit BlockSender(std::shared_ptr<BlockChannelState> state);
    BlockSender(BlockSender&& other) noexcept;
    BlockSender& operator=(BlockSender&&) = delete;
    ~BlockSender();

    // True while `capacity` blocks wait for the receiver.
    [[nodiscard]] bool full() const;
    // A free block to fill, or null when every block is in use.
    AudioBlock* acquire();
    // Hands a block from acquire() over; false (the block taken back) when
    // the receiver is gone.
    bool send(AudioBlock* block);
    [[nodiscard]] bool receiver_gone() const;

private:
    std::shared_ptr<BlockChannelState> state_;
    // A block that could not be sent; the return queue has one producer, the
    // receiver, so the sender keeps it itself.
    AudioBlock* kept_ = nullptr;
};

// The output's end. Lock-free and allocation-free: called from the device's
// data callback. Dropping the receiver tells the sender it is gone.
class BlockReceiver {
public:
    explicit BlockReceiver(std::shared_ptr<BlockChannelState> state);
    BlockReceiver(BlockReceiver&&) noexcept = default;
    BlockReceiver& operator=(BlockReceiver&&) noexcept = default;
    ~BlockReceiver();

    // The oldest sent block, or null when none waits.
    AudioBlock* try_receive();
    // Gives a received block back to the pool.
    void release(AudioBlock* block);
    [[nodiscard]] bool closed() const;

private:
    std::shared_ptr<BlockChannelState> state_;
};

std::pair<BlockSender, BlockReceiver> make_block_channel(std::size_t capacity = kBlockChannelCapacity);

}  // namespace tarvine::desktop::audio
