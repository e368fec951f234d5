#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/block_channel.hpp"

namespace tarvine::desktop::audio {

// Playback state shared by the UI thread's playback, scrub and clock handlers
// and the output's data callback. The mixer thread never sees it.
struct AudioShared {
    // Bumped by the UI at every play or scrub; blocks of another sequence
    // are stale.
    std::atomic<std::uint64_t> generation{0};
    // Timeline frame at which the current play started.
    std::atomic<std::int64_t> start_frame{0};
    // Output frames played since the play started; the playback clock.
    std::atomic<std::uint64_t> frames_played{0};
    // Data callbacks that ran out of blocks while playing.
    std::atomic<std::uint64_t> underruns{0};
    // Blocks are played and counted.
    std::atomic<bool> playing{false};
    // Blocks are played, not counted.
    std::atomic<bool> scrubbing{false};
};

// What the data callback owns: the block channel's receiving end, the block
// being played with its read position, and the shared playback state.
struct OutputState {
    OutputState(BlockReceiver receiver, std::shared_ptr<AudioShared> state)
        : blocks(std::move(receiver)), shared(std::move(state)) {}
    OutputState(const OutputState&) = delete;
    OutputState& operator=(const OutputState&) = delete;
    ~OutputState() { blocks.release(held); }

    BlockReceiver blocks;
    std::shared_ptr<AudioShared> shared;
    AudioBlock* held = nullptr;
    std::size_t read = 0;  // next sample of `held`
};

// The output's data callback: fills `out` (interleaved, `channels` per
// frame) from blocks of the current generation. Never waits, locks,
// allocates or logs.
void fill_output(OutputState& state, std::span<float> out, int channels);

}  // namespace tarvine::desktop::audio
