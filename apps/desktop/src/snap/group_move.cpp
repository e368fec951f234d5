// Ghosts of a clip list and the move of a whole selection.

#include <algorithm>
#include <utility>

#include "snap/clip_records.hpp"
#include "snap/id_set.hpp"
#include "snap/snap.hpp"

namespace tarvine::desktop::snap {

namespace {

struct Candidate {
    std::int64_t delta;
    std::int32_t track_delta;
    bool snapped;
};

}  // namespace

std::vector<ClipGhost> clip_ghost_rows(const ProjectViewData& view, std::span<const std::string> clip_ids) {
    const IdSet ids(clip_ids);
    std::vector<ClipGhost> out;
    for (std::size_t ti = 0; ti < view.tracks.size(); ++ti) {
        const TrackRowData& track = view.tracks[ti];
        for (const auto& c : track.clips) {
            if (ids.contains(c.id)) {
                out.push_back({track.color, c.duration_ticks, static_cast<std::int32_t>(ti), c.start_tick});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ClipGhost& a, const ClipGhost& b) {
        return a.track_index != b.track_index ? a.track_index < b.track_index : a.start < b.start;
    });
    return out;
}

GroupMovePlan resolve_group_move(const ProjectViewData& view, std::span<const std::string> clip_ids,
                                 std::string_view track_id, std::string_view clip_id, Tick delta,
                                 std::int32_t target_track_index, Tick playhead, Tick threshold) {
    const std::vector<ClipRecord> records = collect_clip_records(view);
    const IdSet ids(clip_ids);

    std::vector<char> is_selected(records.size(), 0);
    std::vector<std::size_t> selected;
    const ClipRecord* grabbed = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!ids.contains(records[i].clip_id)) continue;
        is_selected[i] = 1;
        selected.push_back(i);
        if (grabbed == nullptr && records[i].track_id == track_id && records[i].clip_id == clip_id) {
            grabbed = &records[i];
        }
    }
    if (grabbed == nullptr) return {};

    const std::int32_t first_kind = records[selected.front()].kind;
    const bool one_kind = std::all_of(selected.begin(), selected.end(),
                                      [&](std::size_t i) { return records[i].kind == first_kind; });
    const std::int32_t track_delta = one_kind ? saturate(static_cast<std::int64_t>(target_track_index) - grabbed->track_index) : 0;

    Tick m = kTickMax;
    for (const std::size_t i : selected) m = std::min(m, records[i].start);
    // No clip may move before frame 0.
    const std::int64_t floor_delta = -static_cast<std::int64_t>(m);
    const std::int64_t d = std::max<std::int64_t>(delta, floor_delta);

    // Only the grabbed clip snaps; markers and beats do not pull a group.
    bool held = false;
    std::int64_t best = 0;
    std::int64_t snapped_delta = 0;
    Tick line = 0;
    if (threshold >= 1) {
        const Tick ms = saturate(grabbed->start + d);
        const Tick me = saturate(static_cast<std::int64_t>(grabbed->start) + grabbed->duration + d);
        const auto offer = [&](Tick q, Tick edge) {
            const std::int64_t dist = distance(q, edge);
            if (dist <= threshold && (!held || dist < best)) {
                held = true;
                best = dist;
                snapped_delta = d + (static_cast<std::int64_t>(q) - edge);
                line = q;
            }
        };
        offer(0, distance(0, ms) <= distance(0, me) ? ms : me);
        offer(playhead, ms);
        offer(playhead, me);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (is_selected[i]) continue;
            const ClipRecord& r = records[i];
            offer(r.start, ms);
            offer(r.start, me);
            offer(r.end(), ms);
            offer(r.end(), me);
        }
        if (held && snapped_delta < floor_delta) held = false;
    }

    Candidate candidates[4];
    std::size_t count = 0;
    if (held) candidates[count++] = {snapped_delta, track_delta, true};
    candidates[count++] = {d, track_delta, false};
    if (track_delta != 0) {
        if (held) candidates[count++] = {snapped_delta, 0, true};
        candidates[count++] = {d, 0, false};
    }

    // Records of one track are contiguous: where each track's run begins.
    std::vector<std::size_t> track_begin(view.tracks.size() + 1, records.size());
    for (std::size_t i = records.size(); i-- > 0;) track_begin[static_cast<std::size_t>(records[i].track_index)] = i;
    for (std::size_t t = view.tracks.size(); t-- > 0;) track_begin[t] = std::min(track_begin[t], track_begin[t + 1]);

    const auto fits = [&](const Candidate& c) {
        for (const std::size_t i : selected) {
            const ClipRecord& r = records[i];
            const std::int64_t dest = static_cast<std::int64_t>(r.track_index) + c.track_delta;
            if (dest < 0 || dest >= static_cast<std::int64_t>(view.tracks.size())) return false;
            const auto di = static_cast<std::size_t>(dest);
            const TrackRowData& to = view.tracks[di];
            if (to.kind != r.kind || to.locked) return false;
            const std::int64_t s = r.start + c.delta;
            const std::int64_t e = s + r.duration;
            for (std::size_t k = track_begin[di]; k < track_begin[di + 1]; ++k) {
                if (is_selected[k]) continue;
                const ClipRecord& o = records[k];
                if (o.start < e && s < static_cast<std::int64_t>(o.start) + o.duration) return false;
            }
        }
        return true;
    };

    for (std::size_t ci = 0; ci < count; ++ci) {
        const Candidate& c = candidates[ci];
        if (!fits(c)) continue;
        std::vector<std::size_t> order = selected;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return reads_before(records[a], records[b]); });
        GroupMovePlan plan;
        plan.ghosts.reserve(order.size());
        plan.placements.reserve(order.size());
        for (const std::size_t i : order) {
            const ClipRecord& r = records[i];
            const auto dest = static_cast<std::size_t>(r.track_index + c.track_delta);
            const TrackRowData& to = view.tracks[dest];
            const Tick start = saturate(r.start + c.delta);
            plan.ghosts.push_back({to.color, r.duration, static_cast<std::int32_t>(dest), start});
            plan.placements.push_back({std::string(r.clip_id), to.id, start});
        }
        plan.delta = saturate(c.delta);
        plan.track_delta = c.track_delta;
        plan.snapped = c.snapped;
        plan.snap_line = c.snapped ? line : 0;
        plan.unchanged = c.delta == 0 && c.track_delta == 0;
        plan.valid = true;
        return plan;
    }
    return {};
}

}  // namespace tarvine::desktop::snap
