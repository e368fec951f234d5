#pragma once

// Files brought into the project: one file imported into the media pool,
// and files dropped from the system's file manager, imported and placed on
// the timeline in one undo step.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "preview_worker/links.hpp"
#include "preview_worker/session_types.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::import_drop {

inline constexpr std::string_view kImportDropTarget = "tarvine_desktop::preview_worker::import_drop";

// A media item's length in ticks of `timeline_rate`: its duration counted
// in its own frame rate, converted exactly and rounded half away from zero;
// 0 when a rate part is not positive; never below 1.
[[nodiscard]] std::int64_t media_length_ticks(const models::MediaSource& media, core::Rational timeline_rate);
// The whole of the media, in its own frame rate.
[[nodiscard]] core::TimeRange whole_source(const models::MediaSource& media);

MediaOutcome import_media(engine::Engine& engine, const std::filesystem::path& path, const WorkerLinks& links);

// Start positions for clips of `lengths` wanted one after another from
// `tick` on a lane holding `intervals` (start, end; in time order): each is
// pushed past any clip it would overlap, and they never overlap each other.
[[nodiscard]] std::vector<std::int64_t> first_fit_positions(std::span<const std::pair<std::int64_t, std::int64_t>> intervals,
                                                            std::int64_t tick, std::span<const std::int64_t> lengths);

// One imported file ready to be placed.
struct DroppedItem {
    models::MediaId media;
    core::TimeRange source;
    std::int64_t length = 1;
};

// Places one batch on the lane under `row` (or the empty main lane, or a
// new lane); the main lane ripples when `insert` is set. Nothing is rolled
// back here: a failed item is logged and the rest go on.
void place_dropped(engine::Engine& engine, std::span<const DroppedItem> batch, models::TrackKind kind,
                   std::int64_t row, std::int64_t tick, bool insert);

void drop_os_files(engine::Engine& engine, const std::vector<std::filesystem::path>& paths,
                   std::optional<std::int64_t> drop_row, std::optional<std::int64_t> drop_tick, bool magnet,
                   const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::import_drop
