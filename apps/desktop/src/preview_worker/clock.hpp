#pragma once

// Time as the worker loop sees it, injected so that tests of the settle and
// autosave timers step through time instead of sleeping.

#include <chrono>
#include <optional>
#include <variant>

#include "preview_worker/command.hpp"
#include "tarvine/core/channel.hpp"

namespace tarvine::desktop::preview_worker {

using Instant = std::chrono::steady_clock::time_point;
using Millis = std::chrono::duration<double, std::milli>;

namespace wake {
struct DeadlinePassed {};
struct Disconnected {};
// Only a stepped clock answers this: nothing is queued and no deadline has
// passed, so the loop would block.
struct Idle {};
}  // namespace wake
using Wake = std::variant<PreviewCommand, wake::DeadlinePassed, wake::Disconnected, wake::Idle>;

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual Instant now() = 0;
    // The next command; a queued one is taken even when the deadline has
    // passed. Without a deadline, waits for a command or the end.
    virtual Wake wait(core::Receiver<PreviewCommand>& commands, std::optional<Instant> deadline) = 0;
};

class SteadyClock final : public Clock {
public:
    Instant now() override { return std::chrono::steady_clock::now(); }
    Wake wait(core::Receiver<PreviewCommand>& commands, std::optional<Instant> deadline) override;
};

// Time moves only when the test says so; waits never block.
class ManualClock final : public Clock {
public:
    Instant now() override { return now_; }
    Wake wait(core::Receiver<PreviewCommand>& commands, std::optional<Instant> deadline) override;
    void advance(std::chrono::milliseconds by) { now_ += by; }

private:
    Instant now_{std::chrono::hours(1)};
};

}  // namespace tarvine::desktop::preview_worker
