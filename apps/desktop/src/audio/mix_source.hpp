#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "audio/protocol.hpp"

namespace tarvine::desktop::audio {

// The mix of one project's audio at 48 kHz stereo, ready to be read at any
// position. Owned and used by the mixer thread alone.
class MixState {
public:
    virtual ~MixState() = default;

    // Adds kBlockFrames stereo frames from sample frame `position` into `out`
    // (zeroed by the caller), opening, seeking and decoding sources as needed.
    // The error text is for the log.
    virtual std::expected<void, std::string> decode_source(std::int64_t position,
                                                           std::span<float, kBlockSamples> out) = 0;
};

// Builds mix states; the mixer rebuilds after every edit or seek.
class MixSource {
public:
    virtual ~MixSource() = default;

    virtual std::expected<std::unique_ptr<MixState>, std::string> mix_range(
        const models::Project& project) = 0;
};

}  // namespace tarvine::desktop::audio
