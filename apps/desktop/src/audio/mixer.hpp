#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "audio/block_channel.hpp"
#include "audio/protocol.hpp"
#include "audio/mix_source.hpp"

namespace tarvine::desktop::audio {

// The full name appears in logs; the OS name is its first 15 bytes.
inline constexpr std::string_view kMixerThreadName = "tarvine-audio-mixer";
// How long the loop waits for a command; while the block channel is full
// this wait is also the pacing delay.
inline constexpr std::chrono::milliseconds kCommandWait{4};
// Blocks a scrub makes (about 85 ms of sound).
inline constexpr int kScrubBlocks = 4;

// The mixer thread's body: follows play, stop, scrub and project commands and
// sends blocks ahead of the output. Returns when the command channel is
// closed or the block receiver is gone.
void mixer_loop(CommandReceiver commands, BlockSender blocks, MixSource& source);

// Starts "tarvine-audio-mixer" running mixer_loop; the thread shares `source`.
// Throws std::system_error when the thread cannot be started.
std::thread start_mixer_thread(CommandReceiver commands, BlockSender blocks,
                               std::shared_ptr<MixSource> source);

}  // namespace tarvine::desktop::audio
