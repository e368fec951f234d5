#include "selection/selection.hpp"

#include <algorithm>
#include <bitset>
#include <unordered_map>
#include <unordered_set>

#include "snap/id_set.hpp"

namespace tarvine::desktop::selection {

namespace {

// The selected record that reads first, or null.
const ClipRecord* earliest(std::span<const ClipRecord> records, std::span<const std::string> ids) {
    const snap::IdSet set(ids);
    const ClipRecord* best = nullptr;
    if (set.empty()) return best;
    for (const ClipRecord& r : records) {
        if ((best == nullptr || snap::reads_before(r, *best)) && set.contains(r.clip_id)) best = &r;
    }
    return best;
}

void set_primary(Selection& s, const ClipRecord* r) {
    if (r == nullptr) return;
    s.clip_id = r->clip_id;
    s.track_id = r->track_id;
}

}  // namespace

std::vector<std::string> with_links(std::span<const ClipRecord> records, std::string_view clip_id, bool links) {
    std::string_view group;
    if (links) {
        for (const ClipRecord& r : records) {
            if (snap::same_id(r.clip_id, clip_id)) {
                group = r.link_group;
                break;
            }
        }
    }
    if (group.empty()) return {std::string(clip_id)};
    std::vector<const ClipRecord*> members;
    for (const ClipRecord& r : records) {
        if (snap::same_id(r.link_group, group)) members.push_back(&r);
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const ClipRecord* a, const ClipRecord* b) { return snap::reads_before(*a, *b); });
    std::vector<std::string> out;
    out.reserve(members.size());
    for (const ClipRecord* r : members) out.emplace_back(r->clip_id);
    return out;
}

bool list_contains(std::span<const std::string> ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool can_unlink(const ui_contract::ProjectViewData& view, std::span<const std::string> clip_ids) {
    if (clip_ids.empty()) return false;
    const snap::IdSet ids(clip_ids);
    for (const auto& track : view.tracks) {
        for (const auto& c : track.clips) {
            if (!c.link_group.empty() && ids.contains(c.id)) return true;
        }
    }
    return false;
}

Selection select_clip(const ui_contract::ProjectViewData& view, std::string_view track_id, std::string_view clip_id,
                      bool links) {
    const std::vector<ClipRecord> records = snap::collect_clip_records(view);
    return {std::string(clip_id), std::string(track_id), with_links(records, clip_id, links)};
}

Selection toggle_select(const ui_contract::ProjectViewData& view, std::span<const std::string> current,
                        std::string_view track_id, std::string_view clip_id, bool links) {
    const std::vector<ClipRecord> records = snap::collect_clip_records(view);
    std::vector<std::string> group = with_links(records, clip_id, links);
    const snap::IdSet in_group(group);
    Selection out;
    for (const std::string& id : current) {
        if (!in_group.contains(id)) out.clip_ids.push_back(id);
    }
    if (list_contains(current, clip_id)) {
        set_primary(out, earliest(records, out.clip_ids));
        return out;
    }
    for (std::string& id : group) out.clip_ids.push_back(std::move(id));
    out.clip_id = clip_id;
    out.track_id = track_id;
    return out;
}

Selection resolve_selection(const ui_contract::ProjectViewData& view, std::span<const std::string> current,
                            std::string_view primary) {
    const std::vector<ClipRecord> records = snap::collect_clip_records(view);
    const snap::IdSet wanted(current);
    // One pass finds which ids still name a clip and where the primary is.
    std::unordered_set<std::string_view> existing;
    existing.reserve(current.size());
    const ClipRecord* kept_primary = nullptr;
    if (!wanted.empty()) {
        for (const ClipRecord& r : records) {
            if (!wanted.contains(r.clip_id)) continue;
            existing.insert(r.clip_id);
            if (kept_primary == nullptr && !primary.empty() && r.clip_id == primary) kept_primary = &r;
        }
    }
    Selection out;
    for (const std::string& id : current) {
        if (existing.contains(id)) out.clip_ids.push_back(id);
    }
    set_primary(out, kept_primary != nullptr ? kept_primary : earliest(records, out.clip_ids));
    return out;
}

Selection marquee_select(const ui_contract::ProjectViewData& view, std::int32_t first_tick, std::int32_t last_tick,
                         double top_row, double bottom_row, bool links) {
    const std::vector<ClipRecord> records = snap::collect_clip_records(view);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ClipRecord& r = records[i];
        if (r.locked) continue;
        const double row = r.track_index;
        if (!(bottom_row > row && top_row < row + 1.0)) continue;
        if (r.start < last_tick && static_cast<std::int64_t>(first_tick) < static_cast<std::int64_t>(r.start) + r.duration) {
            hits.push_back(i);
        }
    }
    const auto reading = [&](std::size_t a, std::size_t b) { return snap::reads_before(records[a], records[b]); };
    std::stable_sort(hits.begin(), hits.end(), reading);
    Selection out;
    if (hits.empty()) return out;
    set_primary(out, &records[hits.front()]);

    // Link groups are gathered once, so a marquee over many linked clips
    // stays linear.
    std::unordered_map<std::string_view, std::vector<std::size_t>> groups;
    if (links) {
        for (const std::size_t i : hits) {
            if (!records[i].link_group.empty()) groups.try_emplace(records[i].link_group);
        }
        if (!groups.empty()) {
            std::bitset<snap::IdSet::kSlots> filter;
            for (const auto& [group, members] : groups) filter.set(snap::IdSet::slot(group));
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (records[i].link_group.empty() || !filter.test(snap::IdSet::slot(records[i].link_group))) continue;
                const auto g = groups.find(records[i].link_group);
                if (g != groups.end()) g->second.push_back(i);
            }
            for (auto& [group, members] : groups) std::stable_sort(members.begin(), members.end(), reading);
        }
    }
    std::vector<char> taken(records.size(), 0);
    const auto take = [&](std::size_t i) {
        if (taken[i] != 0) return;
        taken[i] = 1;
        out.clip_ids.emplace_back(records[i].clip_id);
    };
    for (const std::size_t i : hits) {
        const auto g = links && !records[i].link_group.empty() ? groups.find(records[i].link_group) : groups.end();
        if (g == groups.end()) {
            take(i);
        } else {
            for (const std::size_t k : g->second) take(k);
        }
    }
    return out;
}

}  // namespace tarvine::desktop::selection
