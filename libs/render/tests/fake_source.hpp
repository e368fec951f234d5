#pragma once

// An in-memory audio source for mix and denoiser tests: frame i of channel c
// is value(i, c); it ends after `length` frames.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "tarvine/decoder/decoder.hpp"

namespace tarvine::render::testing {

struct SourceLog {
    int seeks = 0;
    int reads = 0;
    std::vector<std::size_t> read_sizes;  // frames asked for
};

class FakeSource final : public decoder::AudioDecoder {
public:
    FakeSource(std::function<float(std::int64_t, std::size_t)> value, std::int64_t length,
               std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>(), std::size_t channels = 2)
        : value_(std::move(value)), length_(length), log_(std::move(log)), channels_(channels) {}

    std::expected<std::size_t, core::MediaError> read(std::span<float> out) override {
        const std::size_t wanted = out.size() / channels_;
        ++log_->reads;
        log_->read_sizes.push_back(wanted);
        std::size_t n = 0;
        for (; n < wanted && position_ < length_; ++n, ++position_) {
            for (std::size_t c = 0; c < channels_; ++c) out[n * channels_ + c] = value_(position_, c);
        }
        anchored_ = true;
        return n;
    }
    std::expected<void, core::MediaError> seek(std::int64_t frame) override {
        ++log_->seeks;
        position_ = std::max<std::int64_t>(frame, 0);
        anchored_ = true;
        return {};
    }
    [[nodiscard]] std::optional<std::int64_t> position() const override {
        if (!anchored_) return std::nullopt;
        return position_;
    }

private:
    std::function<float(std::int64_t, std::size_t)> value_;
    std::int64_t length_;
    std::shared_ptr<SourceLog> log_;
    std::size_t channels_;
    std::int64_t position_ = 0;
    bool anchored_ = false;
};

}  // namespace tarvine::render::testing
