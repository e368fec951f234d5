#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/decoder/decoder.hpp"
#include "tarvine/render/voice_denoiser.hpp"

namespace tarvine::models {
struct Project;
}

namespace tarvine::render {

// The mix is 48000 Hz stereo float, interleaved left, right.
inline constexpr std::uint32_t kMixRate = 48000;
inline constexpr std::uint16_t kMixChannels = 2;

// Ticks at `rate` as sample frames at 48000 Hz: truncated toward zero and
// saturated to the i64 range; 0 for an invalid rate.
[[nodiscard]] std::int64_t ticks_to_samples(std::int64_t ticks, core::Rational rate);

// Opens a clip's audio source converted to the mix format.
using AudioOpener = std::function<std::expected<decoder::AudioDecoderPtr, core::MediaError>(
    const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels)>;

// How a mix reaches its sources; the defaults open files with the FFmpeg
// audio decoder and denoise with libspeexdsp.
struct MixSources {
    AudioOpener open;
    SuppressorFactory suppressor;
};

struct MixClip;

// A project's timeline as one stream of stereo samples: every clip that
// sounds, with its volume and pan envelopes, fades and speed, decoded lazily
// and kept open so that adjacent blocks read each source forward. A snapshot:
// edits to the project need a new mix. One thread at a time.
class AudioMix {
public:
    // None when no clip of the project sounds (muted tracks, frozen,
    // reversed or silent clips, generated clips, media without audio).
    [[nodiscard]] static std::optional<AudioMix> create(const models::Project& project,
                                                        MixSources sources = {});

    AudioMix(AudioMix&&) noexcept;
    AudioMix& operator=(AudioMix&&) noexcept;
    ~AudioMix();

    // Fills `out` with out.size() / 2 sample frames starting at output frame
    // `start`, clipped to -1..+1. Blocks are normally asked for in order, but
    // any position works. A source that ends early goes silent; one that
    // cannot be opened, positioned or read fails the block.
    std::expected<void, core::MediaError> mix_into(std::int64_t start, std::span<float> out);

private:
    AudioMix();

    std::vector<MixClip> clips_;
    MixSources sources_;
    std::vector<float> read_buffer_;
    std::vector<float> resample_buffer_;
    std::vector<double> positions_;
    std::vector<float> gains_;
};

}  // namespace tarvine::render
