#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tarvine::desktop::engine_session {

// What the library workers read between jobs to keep out of playback's way:
// written by the playback and scrub handlers on the UI thread, read by the
// thumbnail, filmstrip and proxy workers; atomics only, no lock.
struct PlaybackGate {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Milliseconds from `started` to the latest scrub; -1 before the first.
    std::atomic<std::int64_t> last_scrub_ms{-1};
    std::atomic<bool> playing{false};

    // Background work waits while playback runs or for this long after a scrub.
    static constexpr std::chrono::milliseconds kScrubQuiet{500};

    [[nodiscard]] bool busy(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const {
        if (playing.load()) return true;
        const std::int64_t scrub = last_scrub_ms.load();
        if (scrub < 0) return false;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count() - scrub;
        return since < kScrubQuiet.count();
    }
};

// The caches' workers know the same record by this name.
using UiActivity = PlaybackGate;

}  // namespace tarvine::desktop::engine_session
