#include <speex/speex_preprocess.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "tarvine/render/voice_denoiser.hpp"

namespace tarvine::render {

namespace {

class SpeexSuppressor final : public NoiseSuppressor {
public:
    explicit SpeexSuppressor(bool denoise)
        : state_(speex_preprocess_state_init(static_cast<int>(kDenoiseBlock), 48000)) {
        int on = denoise ? 1 : 0;
        int off = 0;
        speex_preprocess_ctl(state_, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(state_, SPEEX_PREPROCESS_SET_AGC, &off);
        speex_preprocess_ctl(state_, SPEEX_PREPROCESS_SET_DEREVERB, &off);
    }
    ~SpeexSuppressor() override { speex_preprocess_state_destroy(state_); }
    SpeexSuppressor(const SpeexSuppressor&) = delete;
    SpeexSuppressor& operator=(const SpeexSuppressor&) = delete;

    void process(std::span<const float, kDenoiseBlock> in,
                 std::span<float, kDenoiseBlock> out) override {
        std::array<spx_int16_t, kDenoiseBlock> frame{};
        for (std::size_t i = 0; i < kDenoiseBlock; ++i) {
            frame[i] = static_cast<spx_int16_t>(std::clamp(in[i], -32768.0F, 32767.0F));
        }
        speex_preprocess_run(state_, frame.data());
        for (std::size_t i = 0; i < kDenoiseBlock; ++i) out[i] = static_cast<float>(frame[i]);
    }

private:
    SpeexPreprocessState* state_;
};

}  // namespace

NoiseSuppressorPtr make_speex_suppressor(bool denoise) {
    return std::make_unique<SpeexSuppressor>(denoise);
}

VoiceDenoiser::VoiceDenoiser(decoder::AudioDecoderPtr inner, std::uint16_t channels,
                             SuppressorFactory factory)
    : inner_(std::move(inner)),
      channels_(std::max<std::size_t>(channels, 1)),
      factory_(std::move(factory)),
      pending_(channels_),
      in_blocks_(channels_),
      out_blocks_(channels_) {
    reset();
}

void VoiceDenoiser::reset() {
    suppressors_.clear();
    for (std::size_t c = 0; c < channels_; ++c) suppressors_.push_back(factory_());
    queue_.clear();
    queue_front_ = 0;
    for (auto& p : pending_) p.clear();
    for (auto& b : in_blocks_) b.fill(0.0F);
    for (auto& b : out_blocks_) b.fill(0.0F);
    discard_ = true;
}

std::expected<std::size_t, core::MediaError> VoiceDenoiser::read(std::span<float> out) {
    const std::size_t wanted = out.size() / channels_;
    std::size_t delivered = 0;
    for (;;) {
        const std::size_t queued = (queue_.size() - queue_front_) / channels_;
        const std::size_t k = std::min(queued, wanted - delivered);
        std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(queue_front_), k * channels_,
                    out.begin() + static_cast<std::ptrdiff_t>(delivered * channels_));
        queue_front_ += k * channels_;
        delivered += k;
        if (queue_front_ == queue_.size()) {
            queue_.clear();
            queue_front_ = 0;
        }
        if (delivered >= wanted) return delivered;

        // At least one block's worth, so that a small request still moves
        // the pipeline on.
        read_buffer_.assign(channels_ * std::max(wanted - delivered, kDenoiseBlock), 0.0F);
        auto got = inner_->read(read_buffer_);
        if (!got) return std::unexpected(got.error());
        if (*got == 0) return delivered;
        for (std::size_t i = 0; i < *got * channels_; ++i) {
            pending_[i % channels_].push_back(read_buffer_[i]);
        }

        while (std::all_of(pending_.begin(), pending_.end(),
                           [](const auto& p) { return p.size() >= kDenoiseBlock; })) {
            for (std::size_t c = 0; c < channels_; ++c) {
                auto& in = in_blocks_[c];
                for (std::size_t i = 0; i < kDenoiseBlock; ++i) {
                    in[i] = std::clamp(pending_[c][i] * 32768.0F, -32768.0F, 32767.0F);
                }
                pending_[c].erase(pending_[c].begin(),
                                  pending_[c].begin() + static_cast<std::ptrdiff_t>(kDenoiseBlock));
                suppressors_[c]->process(in, out_blocks_[c]);
            }
            // The suppressor's first block after a (re)start answers for the
            // frame before it: dropping it keeps the output in step with the
            // source.
            if (!discard_) {
                for (std::size_t j = 0; j < kDenoiseBlock; ++j) {
                    for (std::size_t c = 0; c < channels_; ++c) {
                        queue_.push_back(std::clamp(out_blocks_[c][j] * (1.0F / 32768.0F), -1.0F, 1.0F));
                    }
                }
            }
            discard_ = false;
        }
    }
}

std::expected<void, core::MediaError> VoiceDenoiser::seek(std::int64_t frame) {
    reset();
    return inner_->seek(frame);
}

std::optional<std::int64_t> VoiceDenoiser::position() const { return inner_->position(); }

}  // namespace tarvine::render
