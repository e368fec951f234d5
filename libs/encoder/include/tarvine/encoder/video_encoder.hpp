#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/time.hpp"

namespace tarvine::decoder {
struct DecodedFrame;
}

namespace tarvine::encoder {

// Only Bt601 is tested for; any other value encodes as BT.709.
enum class ColorMatrix : std::uint8_t { Bt601 = 0, Bt709 = 1 };

struct EncoderAudio {
    std::uint32_t sample_rate = 48000;
    std::uint16_t channels = 2;
    bool operator==(const EncoderAudio&) const = default;
};

struct EncoderConfig {
    std::optional<EncoderAudio> audio;  // present: the file gets an AAC track
    std::optional<std::uint32_t> keyframe_spacing;  // frames; 0 counts as 1
    ColorMatrix color_matrix = ColorMatrix::Bt709;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t frame_rate_num = 0;
    std::int32_t frame_rate_den = 1;
    bool operator==(const EncoderConfig&) const = default;
};

// One MP4 file being written: H.264 video and, when configured, AAC audio.
// Driven from one thread: frames and audio blocks in presentation order, then
// finish(). Dropping it before finish() leaves an incomplete file behind.
class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;

    // An Rgba8 frame in CPU memory at the output size; its pts places it.
    virtual std::expected<void, core::EncodeError> write_frame(
        const decoder::DecodedFrame& frame) = 0;

    // Interleaved float samples starting at `start`.
    virtual std::expected<void, core::EncodeError> write_audio(std::span<const float> samples,
                                                               core::RationalTime start) = 0;

    // Drains the encoders and completes the file. A second call returns what
    // the first one did without trying again.
    virtual std::expected<void, core::EncodeError> finish() = 0;
};

using VideoEncoderPtr = std::unique_ptr<VideoEncoder>;

// Opens `path` for writing as MP4 whatever its extension (a staging file may
// have none), replacing a regular file already there.
[[nodiscard]] std::expected<VideoEncoderPtr, core::EncodeError> open(
    const std::filesystem::path& path, const EncoderConfig& config);

// The average video bit rate: width x height x fps x 0.1, kept within
// 1,000,000 to 60,000,000 bit/s.
[[nodiscard]] std::uint32_t bit_rate(std::uint32_t width, std::uint32_t height,
                                     std::int32_t frame_rate_num, std::int32_t frame_rate_den);

// A time in 100-ns units, truncated toward zero; 0 for an invalid rate.
[[nodiscard]] std::int64_t time_100ns(core::RationalTime t);

// One frame's duration in 100-ns units, truncated.
[[nodiscard]] std::int64_t frame_duration_100ns(std::int32_t frame_rate_num,
                                                std::int32_t frame_rate_den);

// The 16-bit PCM value of a float sample: clamped to +-1, scaled by 32767,
// truncated; NaN gives 0.
[[nodiscard]] std::int16_t pcm_s16(float sample);

}  // namespace tarvine::encoder
