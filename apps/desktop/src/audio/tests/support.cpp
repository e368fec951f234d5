#include "audio/tests/support.hpp"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>

#include "audio/log.hpp"

namespace tarvine::desktop::audio::testing {
namespace {

class FakeMixState : public MixState {
public:
    explicit FakeMixState(FakeMixSource& source) : source_(source) {}

    std::expected<void, std::string> decode_source(std::int64_t position,
                                                   std::span<float, kBlockSamples> out) override {
        ++source_.decodes;
        if (position == source_.fail_at.load()) {
            out[0] = 0.5f;  // a partly written block must not be heard
            return std::unexpected(std::string("decode audio source: broken"));
        }
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            out[2 * i] += static_cast<float>(position + static_cast<std::int64_t>(i));
            out[2 * i + 1] += 1.0f;
        }
        return {};
    }

private:
    FakeMixSource& source_;
};

}  // namespace

std::expected<std::unique_ptr<MixState>, std::string> FakeMixSource::mix_range(const models::Project&) {
    ++builds;
    return std::make_unique<FakeMixState>(*this);
}

std::shared_ptr<const models::Project> project_at(core::Rational rate) {
    auto project = models::Project::make("audio", core::Rational{30, 1});
    auto shared = std::make_shared<models::Project>(std::move(*project));
    // Set directly: degenerate rates are what the mixer must survive.
    shared->timeline.frame_rate = rate;
    return shared;
}

bool Received::silent() const {
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines_.emplace_back(msg.payload.begin(), msg.payload.end());
    }
    void flush_() override {}

private:
    std::vector<std::string> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    logger().sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    std::erase(logger().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(sink_));
}

std::vector<std::string> LogCapture::lines() const {
    return sink_->snapshot();
}

}  // namespace tarvine::desktop::audio::testing
