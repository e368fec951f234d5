#include "audio/tests/support.hpp"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>

#include "audio/log.hpp"
#include "audio/mixer.hpp"

#include <gtest/gtest.h>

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

Rig::Rig(std::shared_ptr<MixSource> mix) {
    if (mix) {
        source = std::move(mix);
    } else {
        fake = std::make_shared<FakeMixSource>();
        source = fake;
    }
    auto [command_sender, command_receiver] = make_command_channel();
    auto [block_sender, block_receiver] = make_block_channel();
    commands.emplace(std::move(command_sender));
    command_receiver_.emplace(std::move(command_receiver));
    block_sender_.emplace(std::move(block_sender));
    blocks.emplace(std::move(block_receiver));
}

Rig::~Rig() {
    commands.reset();
    blocks.reset();
    if (thread.joinable()) thread.join();
}

void Rig::send(AudioCommand command) {
    ASSERT_TRUE(commands->send(std::move(command)));
}

void Rig::start() {
    thread = start_mixer_thread(std::move(*command_receiver_), std::move(*block_sender_), source);
}

std::optional<Received> Rig::next(std::chrono::milliseconds limit) {
    AudioBlock* block = nullptr;
    if (!eventually([&] { return (block = blocks->try_receive()) != nullptr; }, limit)) return std::nullopt;
    Received copy{{block->samples.begin(), block->samples.end()}, block->sequence};
    blocks->release(block);
    return copy;
}

std::optional<Received> Rig::next_of(std::uint64_t sequence) {
    for (;;) {
        auto block = next();
        if (!block || block->sequence == sequence) return block;
    }
}

}  // namespace tarvine::desktop::audio::testing
