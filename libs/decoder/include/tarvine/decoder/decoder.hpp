#pragma once

// The two open-media interfaces. Implementations live beside the codec
// library they wrap; users own them as boxed interface values.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/decoder/frame.hpp"

namespace tarvine::decoder {

// An open video stream. Destroying it releases the stream; frames already
// handed out stay valid.
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;

    // Changes only when the stream announces a new format while decoding.
    [[nodiscard]] virtual const VideoStreamInfo& info() const = 0;

    // The next frame read comes from the new position.
    virtual std::expected<void, core::MediaError> seek(core::RationalTime at) = 0;

    // The next frame in presentation order; none at the end of the stream.
    virtual std::expected<std::optional<DecodedFrame>, core::MediaError> next_frame() = 0;

    // The frame showing at `at`, exactly (decodes forward for short steps,
    // else seeks first); for playback and export.
    virtual std::expected<std::optional<DecodedFrame>, core::MediaError> decode_until(
        core::RationalTime at) = 0;

    // The frame nearest `at`, as fast as possible; a time a few frames past
    // the end still answers a frame near the end. For scrubbing.
    virtual std::expected<std::optional<DecodedFrame>, core::MediaError> frame_at(
        core::RationalTime at) = 0;
};

// An open audio stream converted to the sample rate and channel count chosen
// when it was opened.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // Writes interleaved samples for out.size() / channels frames, fewer only
    // at the end of the stream; returns the frames written.
    virtual std::expected<std::size_t, core::MediaError> read(std::span<float> out) = 0;

    // A frame index at the decoder's sample rate; negative means 0.
    virtual std::expected<void, core::MediaError> seek(std::int64_t frame) = 0;

    // The output position in frames; absent until the first read or seek.
    [[nodiscard]] virtual std::optional<std::int64_t> position() const = 0;
};

using VideoDecoderPtr = std::unique_ptr<VideoDecoder>;
using AudioDecoderPtr = std::unique_ptr<AudioDecoder>;

}  // namespace tarvine::decoder
