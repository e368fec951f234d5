#include "timeline/clip_lookup.hpp"

#include <algorithm>

namespace tarvine::desktop::timeline_ui {

namespace {
constexpr std::int32_t kAudioTrack = 1;
}  // namespace

std::optional<ClipRowRef> find_clip_row(const ui_contract::ProjectViewData& view, std::string_view clip_id) noexcept {
    for (std::size_t ti = 0; ti < view.tracks.size(); ++ti) {
        const auto& track = view.tracks[ti];
        if (track.kind == kAudioTrack) continue;
        for (const auto& c : track.clips) {
            if (c.id == clip_id) return ClipRowRef{&c, &track, static_cast<std::int32_t>(ti)};
        }
    }
    return std::nullopt;
}

models::ClipTransform keyframe_lane_view(const ui_contract::ClipRowData& row, std::int64_t tick,
                                         std::int64_t* local) noexcept {
    const std::int64_t first = row.start_tick;
    const std::int64_t last = first + std::max<std::int64_t>(row.duration_ticks, 1) - 1;
    const std::int64_t l = std::clamp(tick, first, last) - first;
    if (local != nullptr) *local = l;
    return row.transform.sample_tick(l);
}

}  // namespace tarvine::desktop::timeline_ui
