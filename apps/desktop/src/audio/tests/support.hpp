#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/block_channel.hpp"
#include "audio/mix_source.hpp"
#include "audio/protocol.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::audio::testing {

// A mix whose left sample at frame f is f itself and whose right sample is
// 1, so that a block shows where it was mixed from and silence stands out.
class FakeMixSource : public MixSource {
public:
    std::expected<std::unique_ptr<MixState>, std::string> mix_range(const models::Project& project) override;

    std::atomic<int> builds{0};
    std::atomic<int> decodes{0};
    // Decoding the block that starts here fails (once per mix state).
    std::atomic<std::int64_t> fail_at{-1};
};

std::shared_ptr<const models::Project> project_at(core::Rational rate);

// A copy of a block taken off the channel.
struct Received {
    std::vector<float> samples;
    std::uint64_t sequence = 0;

    [[nodiscard]] bool silent() const;
    [[nodiscard]] float first_left() const { return samples.at(0); }
};

// Lines logged on the audio logger while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;

    class Sink;

private:
    std::shared_ptr<Sink> sink_;
};

// Polls `done` until it holds or `limit` passes.
template <class F>
bool eventually(F done, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The mixer thread with the test as the output: commands may be queued
// before the thread starts, so that they reach it as one batch. Runs on the
// fake mix unless given a source.
class Rig {
public:
    explicit Rig(std::shared_ptr<MixSource> mix = nullptr);
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig();

    void send(AudioCommand command);
    void start();
    // The next block, copied and given back to the pool; none after `limit`.
    std::optional<Received> next(std::chrono::milliseconds limit = std::chrono::milliseconds(2000));
    // Skips blocks of other sequences (made before the latest command).
    std::optional<Received> next_of(std::uint64_t sequence);

    std::shared_ptr<FakeMixSource> fake;
    std::shared_ptr<MixSource> source;
    std::optional<CommandSender> commands;
    std::optional<BlockReceiver> blocks;
    std::thread thread;

private:
    std::optional<CommandReceiver> command_receiver_;
    std::optional<BlockSender> block_sender_;
};

}  // namespace tarvine::desktop::audio::testing
