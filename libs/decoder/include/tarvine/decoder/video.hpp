#pragma once

// The FFmpeg video decoder: the first video stream of a file (cover art
// excluded) as CPU planes, Yuv420p or Nv12, with the seek-or-decode-forward
// rule that keeps scrubbing and playback cheap.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "tarvine/core/errors.hpp"
#include "tarvine/decoder/decoder.hpp"

namespace tarvine::decoder::ffmpeg {

// Opens the first video stream. Errors: Unsupported "FFmpeg does not
// recognize this container format", Unsupported "no decoder is installed for
// this codec", Open "open failed (...)", Open "no video stream".
[[nodiscard]] std::expected<VideoDecoderPtr, core::MediaError> open_video(const std::filesystem::path& path,
                                                                          FrameLocation location);

}  // namespace tarvine::decoder::ffmpeg

namespace tarvine::decoder::testing {

// The decoder with what tests and benchmarks look at.
class CountingVideoDecoder : public VideoDecoder {
public:
    // Demuxer repositionings so far.
    [[nodiscard]] virtual std::uint64_t seeks() const = 0;
    // Whether the file also holds a sound stream.
    [[nodiscard]] virtual bool has_audio() const = 0;
};

[[nodiscard]] std::expected<std::unique_ptr<CountingVideoDecoder>, core::MediaError> open_counting_video(
    const std::filesystem::path& path, FrameLocation location);

}  // namespace tarvine::decoder::testing
