#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "tarvine/decoder/decoder.hpp"

namespace tarvine::render {

// Frames of 10 ms at 48000 Hz, the unit the suppressor works in.
inline constexpr std::size_t kDenoiseBlock = 480;

// One channel's noise-suppressor state: 480 samples on the 16-bit scale in,
// 480 out. Its state adapts to the noise floor from frame to frame.
class NoiseSuppressor {
public:
    virtual ~NoiseSuppressor() = default;
    virtual void process(std::span<const float, kDenoiseBlock> in,
                         std::span<float, kDenoiseBlock> out) = 0;
};

using NoiseSuppressorPtr = std::unique_ptr<NoiseSuppressor>;
using SuppressorFactory = std::function<NoiseSuppressorPtr()>;

// libspeexdsp's preprocessor for 48000 Hz, gain control and voice detection
// off. It delays its output by exactly one frame (its overlap-add), which the
// denoiser's first discarded block takes back. With `denoise` false it only
// runs that analysis and synthesis: the same delay, no suppression.
[[nodiscard]] NoiseSuppressorPtr make_speex_suppressor(bool denoise = true);

// An audio source heard through one noise suppressor per channel. It is an
// AudioDecoder itself, so a mix reads a denoised clip like any other.
class VoiceDenoiser final : public decoder::AudioDecoder {
public:
    VoiceDenoiser(decoder::AudioDecoderPtr inner, std::uint16_t channels,
                  SuppressorFactory factory = [] { return make_speex_suppressor(); });

    std::expected<std::size_t, core::MediaError> read(std::span<float> out) override;
    // Starts the suppressors afresh and seeks the inner source.
    std::expected<void, core::MediaError> seek(std::int64_t frame) override;
    // The inner source's position; what the queue holds is not subtracted.
    [[nodiscard]] std::optional<std::int64_t> position() const override;

private:
    void reset();

    decoder::AudioDecoderPtr inner_;
    std::size_t channels_;
    SuppressorFactory factory_;
    std::vector<NoiseSuppressorPtr> suppressors_;
    std::vector<float> queue_;  // denoised, interleaved, not yet delivered
    std::size_t queue_front_ = 0;
    std::vector<std::vector<float>> pending_;  // per channel, waiting for a block
    std::vector<std::array<float, kDenoiseBlock>> in_blocks_;
    std::vector<std::array<float, kDenoiseBlock>> out_blocks_;
    std::vector<float> read_buffer_;
    bool discard_ = true;
};

}  // namespace tarvine::render
