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

#include "audio/mix_source.hpp"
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

}  // namespace tarvine::desktop::audio::testing
