#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "preview_worker/clipboard_entry.hpp"
#include "preview_worker/clock.hpp"
#include "preview_worker/export_job.hpp"
#include "preview_worker/frame_cache.hpp"
#include "preview_worker/frame_fit.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker {

// Shared with the export thread, which reads and writes them atomically.
struct ExportFlags {
    std::atomic<bool> running{false};
    std::atomic<bool> cancel{false};
};

// Everything the worker thread owns while it serves commands.
struct WorkerState {
    WorkerState(engine::Engine e, WorkerLinks l, std::shared_ptr<FrameTarget> target,
                std::shared_ptr<Clock> c)
        : engine(std::move(e)),
          rate(engine.project().timeline.frame_rate),
          links(std::move(l)),
          frame_target(std::move(target)),
          clock(std::move(c)) {
        fit.changed_at = clock->now();
    }

    engine::Engine engine;
    // The open timeline's rate; read again whenever the project is replaced.
    core::Rational rate;
    std::int64_t playhead = 0;
    FitState fit;
    FrameCache cache;
    bool magnet = true;
    bool linkage = true;
    bool gesture_sprite = false;
    // Lives as long as the worker: a copy can be pasted into the next project.
    std::optional<std::vector<ClipboardEntry>> clipboard;
    std::shared_ptr<ExportFlags> export_flags = std::make_shared<ExportFlags>();
    export_::ExportContext exports;
    bool render_pending = false;
    std::optional<Instant> settle_deadline;
    std::optional<Instant> autosave_deadline;
    // When the project last turned dirty, and the revision the autosave was
    // last armed for.
    std::optional<Instant> dirty_since;
    std::optional<std::uint64_t> armed_revision;
    WorkerLinks links;
    std::shared_ptr<FrameTarget> frame_target;
    std::shared_ptr<Clock> clock;
};

}  // namespace tarvine::desktop::preview_worker
