#include "snap/clip_records.hpp"

namespace tarvine::desktop::snap {

std::vector<ClipRecord> collect_clip_records(const ui_contract::ProjectViewData& view) {
    std::size_t n = 0;
    for (const auto& track : view.tracks) n += track.clips.size();
    std::vector<ClipRecord> out;
    out.reserve(n);
    std::int32_t index = 0;
    for (const auto& track : view.tracks) {
        for (const auto& clip : track.clips) {
            out.push_back(ClipRecord{track.id, clip.id, clip.link_group, index, track.color, clip.start_tick,
                                     clip.duration_ticks, track.kind, track.locked});
        }
        ++index;
    }
    return out;
}

bool reads_before(const ClipRecord& a, const ClipRecord& b) noexcept {
    if (a.track_index != b.track_index) return a.track_index < b.track_index;
    return a.start < b.start;
}

}  // namespace tarvine::desktop::snap
