#pragma once

// Finding a clip row of the published view by id, and its transform at a
// tick, as the canvas queries need them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvine/models/transform.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::timeline_ui {

struct ClipRowRef {
    const ui_contract::ClipRowData* row = nullptr;
    const ui_contract::TrackRowData* track = nullptr;
    std::int32_t track_index = 0;
};

// The clip row with that id; Audio tracks are skipped.
[[nodiscard]] std::optional<ClipRowRef> find_clip_row(const ui_contract::ProjectViewData& view,
                                                      std::string_view clip_id) noexcept;

// The clip's transform at the tick clamped into its range (start ...
// start + max(duration, 1) - 1), each property sampled from its keyframes
// (which count from the clip's start). `local`, when given, receives the
// clamped tick counted from the clip's start.
[[nodiscard]] models::ClipTransform keyframe_lane_view(const ui_contract::ClipRowData& row, std::int64_t tick,
                                                       std::int64_t* local = nullptr) noexcept;

}  // namespace tarvine::desktop::timeline_ui
