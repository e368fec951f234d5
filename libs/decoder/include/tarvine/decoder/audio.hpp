#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "tarvine/core/errors.hpp"
#include "tarvine/decoder/decoder.hpp"

namespace tarvine::decoder {

// The first audio stream of a media file as interleaved float samples at
// `rate` Hz in `channels` channels. Channels map without a gain change:
// mono is copied into every channel, several channels average into mono,
// otherwise extra channels are dropped and missing ones repeat the last.
[[nodiscard]] std::expected<AudioDecoderPtr, core::MediaError> open_audio(
    const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels);

namespace testing {

struct AudioOpenOptions {
    // Refuses the direct conversion to the requested format, so that the
    // stream's own float or 16-bit output goes through the decoder's own
    // channel map and linear interpolation.
    bool refuse_direct_conversion = false;
};

// The decoder with what tests look at: how often it repositioned the demuxer.
class CountingAudioDecoder : public AudioDecoder {
public:
    [[nodiscard]] virtual std::uint64_t demuxer_seeks() const = 0;
};

[[nodiscard]] std::expected<std::unique_ptr<CountingAudioDecoder>, core::MediaError> open_audio(
    const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels,
    AudioOpenOptions options);

}  // namespace testing

}  // namespace tarvine::decoder
