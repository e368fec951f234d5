#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

#include "tarvine/core/channel.hpp"

namespace tarvine::models {
struct Project;
}

namespace tarvine::desktop::audio {

// Playback sound is always mixed at this rate in two channels, whatever the
// project or the device.
inline constexpr std::int64_t kSampleRate = 48000;
inline constexpr std::size_t kBlockFrames = 1024;
inline constexpr std::size_t kBlockSamples = kBlockFrames * 2;

// Interleaved stereo samples (left, right, left, ...) stamped with the
// sequence number of the play or scrub it was made for. Blocks live in the
// block channel's pool and are recycled, never allocated per block.
struct AudioBlock {
    std::array<float, kBlockSamples> samples{};
    std::uint64_t sequence = 0;
};

// Commands of the mixer thread, in tag order.
struct SetProject {
    // Made once per publish and shared, never copied again.
    std::shared_ptr<const models::Project> project;
};
struct Play {
    std::int64_t frame = 0;
    std::uint64_t sequence = 0;
};
struct Stop {};
struct Scrub {
    std::int64_t frame = 0;
    std::uint64_t sequence = 0;
};

using AudioCommand = std::variant<SetProject, Play, Stop, Scrub>;

// The mixer's unbounded command channel: the UI's playback and scrub handlers
// and the preview worker send, the mixer thread receives. Closed once every
// sender is gone.
using CommandSender = core::Sender<AudioCommand>;
using CommandReceiver = core::Receiver<AudioCommand>;

inline std::pair<CommandSender, CommandReceiver> make_command_channel() {
    return core::unbounded_channel<AudioCommand>();
}

}  // namespace tarvine::desktop::audio
