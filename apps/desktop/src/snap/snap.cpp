#include "snap/snap.hpp"

#include "snap/clip_records.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tarvine::desktop::snap {

namespace {

Tick clip_end(const ClipRowData& c) noexcept { return add(c.start_tick, c.duration_ticks); }

// Keeps the nearest target; on equal distances the one tried first stays.
// Most targets lie far from the dragged range, so each is first checked
// against the window [x - t, end + t] that any snap must fall in.
// How many rows ahead the beat lists are fetched.
constexpr std::size_t kPrefetchAhead = 6;

struct Attraction {
    Tick x;
    Tick w;
    Tick e;
    Tick t;
    bool end_edge;
    SnapHit hit;
    std::int64_t best = 0;
    std::int64_t lo = 0;
    std::int64_t hi = 0;

    Attraction(Tick x_, Tick w_, Tick t_)
        : x(x_),
          w(w_),
          e(add(x_, w_)),
          t(t_),
          end_edge(static_cast<std::int64_t>(w_) >= 2 * static_cast<std::int64_t>(t_)),
          hit{x_, x_, false} {
        const std::int64_t a = x;
        const std::int64_t b = end_edge ? static_cast<std::int64_t>(e) : a;
        lo = std::min(a, b) - t;
        hi = std::max(a, b) + t;
    }

    [[nodiscard]] bool in_window(std::int64_t q) const noexcept { return q >= lo && q <= hi; }

    void offer(Tick q) noexcept {
        if (!in_window(q)) return;
        const std::int64_t ds = distance(q, x);
        if (ds <= t && (!hit.snapped || ds < best)) {
            hit = {q, q, true};
            best = ds;
        }
        if (end_edge) {
            const std::int64_t de = distance(q, e);
            if (de <= t && (!hit.snapped || de < best)) {
                hit = {q, sub(q, w), true};
                best = de;
            }
        }
    }

    // Beats are ascending: only those inside the window can snap, and a
    // clip whose beats all lie outside it is passed over at once.
    void offer_beats(const std::vector<Tick>& beats, std::int64_t clip_start) noexcept {
        if (beats.empty()) return;
        // Beats usually lie on their clip: read first the end of the list
        // that most likely rules the whole list out.
        if (clip_start > hi) {
            if (beats.front() > hi || beats.back() < lo) return;
        } else if (beats.back() < lo || beats.front() > hi) {
            return;
        }
        auto it = std::lower_bound(beats.begin(), beats.end(), lo);
        for (; it != beats.end() && *it <= hi; ++it) offer(*it);
    }
};

std::optional<std::int32_t> track_index_of(std::span<const TrackRowData> tracks, std::string_view id) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].id == id) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

const ClipRowData* find_clip(const TrackRowData& track, std::string_view id) {
    for (const auto& c : track.clips) {
        if (same_id(c.id, id)) return &c;
    }
    return nullptr;
}

const TrackRowData* track_at(const ProjectViewData& view, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= view.tracks.size()) return nullptr;
    return &view.tracks[static_cast<std::size_t>(index)];
}

std::optional<std::int32_t> main_track_index(std::span<const TrackRowData> tracks) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].main) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

std::optional<std::int32_t> kind_from_name(std::string_view name) {
    static constexpr std::string_view kNames[] = {"video", "audio", "text", "sticker",
                                                  "effect", "filter", "adjustment"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        const std::string_view k = kNames[i];
        if (k.size() != name.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < k.size() && same; ++j) {
            same = std::tolower(static_cast<unsigned char>(name[j])) == k[j];
        }
        if (same) return static_cast<std::int32_t>(i);
    }
    return std::nullopt;
}

// Allowed edge deltas [lo, hi] of one clip's trim.
struct DeltaRange {
    std::int64_t lo;
    std::int64_t hi;
};

DeltaRange trim_range(const TrimContext& c, bool start_edge, bool free_of_neighbours) {
    const std::int64_t start = c.start;
    const std::int64_t end = start + c.duration;
    if (start_edge) {
        std::int64_t limit = std::max<std::int64_t>(start - c.head_room, 0);
        if (!free_of_neighbours) limit = std::max<std::int64_t>(limit, c.previous_end);
        return {limit - start, static_cast<std::int64_t>(c.duration) - 1};
    }
    std::int64_t limit = end + c.tail_room;
    if (!free_of_neighbours) limit = std::min<std::int64_t>(limit, c.next_start);
    return {-(static_cast<std::int64_t>(c.duration) - 1), limit - end};
}

}  // namespace

SnapHit snap_range(const ProjectViewData& view, std::string_view track_id, std::string_view clip_id, Tick x,
                   Tick w, Tick threshold, Tick playhead) noexcept {
    if (threshold < 1) return {x, x, false};
    Attraction a(x, w, threshold);
    a.offer(0);
    a.offer(playhead);
    for (const auto& m : view.markers) a.offer(m.tick);
    for (const auto& track : view.tracks) {
        const bool own_track = track.id == track_id;
        const std::size_t n = track.clips.size();
        for (std::size_t i = 0; i < n; ++i) {
            const ClipRowData& c = track.clips[i];
            // The beat lists live apart from the rows; fetching the next
            // one early hides most of that walk behind this clip's checks.
            if (i + kPrefetchAhead < n) {
                const std::vector<Tick>& ahead = track.clips[i + kPrefetchAhead].beat_ticks;
                if (!ahead.empty()) __builtin_prefetch(&ahead.back());
            }
            if (own_track && c.id == clip_id) continue;
            const std::int64_t s = c.start_tick;
            const std::int64_t e = s + c.duration_ticks;
            if (e >= a.lo && s <= a.hi) {
                a.offer(c.start_tick);
                a.offer(clip_end(c));
            }
            a.offer_beats(c.beat_ticks, s);
        }
    }
    return a.hit;
}

bool range_is_free(std::span<const ClipRowData> clips, Tick start, Tick length,
                   std::optional<std::string_view> ignore) noexcept {
    const std::int64_t s = start;
    const std::int64_t e = s + length;
    for (const auto& c : clips) {
        if (ignore && c.id == *ignore) continue;
        const std::int64_t cs = c.start_tick;
        if (cs < e && s < cs + c.duration_ticks) return false;
    }
    return true;
}

bool is_main_track(std::span<const TrackRowData> tracks, std::string_view track_id) noexcept {
    for (const auto& t : tracks) {
        if (t.main) return t.id == track_id;
    }
    return false;
}

MagnetSlot magnet_slot(std::span<const ClipRowData> clips, std::optional<std::string_view> dragged, Tick x) {
    const ClipRowData* self = nullptr;
    std::vector<std::pair<Tick, Tick>> pairs;
    pairs.reserve(clips.size());
    for (const auto& c : clips) {
        if (dragged && c.id == *dragged) {
            self = &c;
            continue;
        }
        pairs.emplace_back(c.start_tick, clip_end(c));
    }
    if (pairs.empty()) {
        if (self != nullptr) return {0, self->start_tick, 0, true};
        return {0, 0, 0, false};
    }
    std::sort(pairs.begin(), pairs.end());
    const std::size_t n = pairs.size();
    std::size_t i = n;
    for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t mid = pairs[k].first + (static_cast<std::int64_t>(pairs[k].second) - pairs[k].first) / 2;
        if (mid > x) {
            i = k;
            break;
        }
    }
    const Tick s0 = self != nullptr ? self->start_tick : 0;
    const Tick u = self != nullptr ? self->duration_ticks : 0;
    // Pairs after the dragged clip close up by its length once it leaves.
    const auto shifted = [&](Tick at) { return self != nullptr && s0 < at ? u : 0; };

    MagnetSlot out;
    out.slot = static_cast<std::int32_t>(i);
    if (self != nullptr) {
        const auto b = static_cast<std::size_t>(
            std::count_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first < s0; }));
        out.unchanged = i == b;
    }
    Tick largest_end = kTickMin;
    if (i < n) {
        out.start = sub(pairs[i].first, shifted(pairs[i].first));
    } else {
        Tick best = kTickMin;
        for (const auto& p : pairs) {
            best = std::max(best, sub(p.second, shifted(p.first)));
            largest_end = std::max(largest_end, p.second);
        }
        out.start = best;
    }
    if (out.unchanged) {
        out.position = s0;
    } else {
        out.position = i < n ? pairs[i].first : largest_end;
    }
    return out;
}

std::optional<TrimContext> trim_context(std::span<const TrackRowData> tracks, std::string_view track_id,
                                        std::string_view clip_id) noexcept {
    for (const auto& track : tracks) {
        if (track.id != track_id) continue;
        const ClipRowData* clip = find_clip(track, clip_id);
        if (clip == nullptr) return std::nullopt;
        TrimContext c;
        c.start = clip->start_tick;
        c.duration = clip->duration_ticks;
        c.head_room = std::max<Tick>(clip->head_room, 0);
        c.tail_room = std::max<Tick>(clip->tail_room, 0);
        const Tick end = clip_end(*clip);
        for (const auto& other : track.clips) {
            if (&other == clip) continue;
            const Tick oe = clip_end(other);
            if (oe <= c.start) c.previous_end = std::max(c.previous_end, oe);
            if (other.start_tick >= end) c.next_start = std::min(c.next_start, other.start_tick);
        }
        return c;
    }
    return std::nullopt;
}

std::optional<MovePlan> resolve_move(const ProjectViewData& view, std::string_view track_id,
                                     std::string_view clip_id, Tick delta, std::int32_t target_track_index,
                                     Tick playhead, Tick threshold, bool magnet) {
    const std::optional<std::int32_t> source_index = track_index_of(view.tracks, track_id);
    if (!source_index) return std::nullopt;
    const TrackRowData& source = view.tracks[static_cast<std::size_t>(*source_index)];
    const ClipRowData* clip = find_clip(source, clip_id);
    if (clip == nullptr) return std::nullopt;
    const Tick s0 = clip->start_tick;
    const Tick u = clip->duration_ticks;
    const Tick x = std::max<Tick>(add(s0, delta), 0);

    if (magnet && source.kind == kKindVideo) {
        const std::optional<std::int32_t> main = main_track_index(view.tracks);
        if (main && *main == target_track_index && !view.tracks[static_cast<std::size_t>(*main)].locked) {
            const TrackRowData& main_track = view.tracks[static_cast<std::size_t>(*main)];
            const bool on_main = *main == *source_index;
            const MagnetSlot slot =
                magnet_slot(main_track.clips, on_main ? std::optional(clip_id) : std::nullopt, x);
            MovePlan plan;
            plan.track_id = main_track.id;
            plan.magnet_position = slot.position;
            plan.duration = u;
            plan.start = slot.start;
            plan.track_index = target_track_index;
            plan.magnet = true;
            plan.unchanged = slot.unchanged;
            return plan;
        }
    }

    const SnapHit hit = snap_range(view, track_id, clip_id, x, u, threshold, playhead);
    const Tick f = std::max<Tick>(hit.start, 0);
    const TrackRowData* target = track_at(view, target_track_index);
    if (target != nullptr && target->kind == source.kind && !target->locked) {
        const bool own = target_track_index == *source_index;
        const std::optional<std::string_view> ignore = own ? std::optional(clip_id) : std::nullopt;
        MovePlan plan;
        plan.track_id = target->id;
        plan.duration = u;
        plan.track_index = target_track_index;
        if (range_is_free(target->clips, f, u, ignore)) {
            plan.start = f;
            plan.snap_line = hit.line;
            plan.snapped = hit.snapped;
            plan.unchanged = f == s0 && own;
            return plan;
        }
        // A snap must never be the reason a move needs a new track.
        if (f != x && range_is_free(target->clips, x, u, ignore)) {
            plan.start = x;
            plan.unchanged = x == s0 && own;
            return plan;
        }
    }
    MovePlan plan;
    plan.duration = u;
    plan.start = f;
    plan.snap_line = hit.line;
    plan.snapped = hit.snapped;
    plan.track_index = std::clamp<std::int32_t>(target_track_index, 0, static_cast<std::int32_t>(view.tracks.size()));
    plan.new_track = true;
    return plan;
}

std::optional<TrimPlan> resolve_trim(const ProjectViewData& view, std::string_view track_id,
                                     std::string_view clip_id, bool start_edge, Tick delta, Tick playhead,
                                     Tick threshold, bool linked, bool magnet) {
    const std::optional<TrimContext> ctx = trim_context(view.tracks, track_id, clip_id);
    if (!ctx) return std::nullopt;
    const auto free_of_neighbours = [&](std::string_view tid) { return magnet && is_main_track(view.tracks, tid); };
    DeltaRange allowed = trim_range(*ctx, start_edge, free_of_neighbours(track_id));

    // Linked partners: (track index, row) of every other clip of the group.
    struct Partner {
        std::int32_t track_index;
        const ClipRowData* clip;
    };
    std::vector<Partner> partners;
    if (linked) {
        std::string_view group;
        for (const auto& track : view.tracks) {
            if (track.id != track_id) continue;
            if (const ClipRowData* c = find_clip(track, clip_id)) group = c->link_group;
            break;
        }
        if (!group.empty()) {
            for (std::size_t ti = 0; ti < view.tracks.size(); ++ti) {
                const TrackRowData& track = view.tracks[ti];
                for (const auto& c : track.clips) {
                    if (!same_id(c.link_group, group) || (track.id == track_id && c.id == clip_id)) continue;
                    partners.push_back({static_cast<std::int32_t>(ti), &c});
                    const std::optional<TrimContext> pc = trim_context(view.tracks, track.id, c.id);
                    if (!pc) continue;
                    const DeltaRange r = trim_range(*pc, start_edge, free_of_neighbours(track.id));
                    allowed.lo = std::max(allowed.lo, r.lo);
                    allowed.hi = std::min(allowed.hi, r.hi);
                }
            }
        }
    }

    const Tick start = ctx->start;
    const Tick end = add(ctx->start, ctx->duration);
    const Tick edge = start_edge ? start : end;
    const SnapHit hit = snap_range(view, track_id, clip_id, add(edge, delta), 0, threshold, playhead);
    // Overlapping rows (a damaged file) can leave no allowed range at all;
    // then the edge stays where it is.
    std::int64_t d = 0;
    if (allowed.lo <= allowed.hi) {
        d = std::clamp(static_cast<std::int64_t>(hit.start) - edge, allowed.lo, allowed.hi);
    }
    const Tick dt = saturate(d);
    const Tick new_edge = add(edge, dt);

    TrimPlan plan;
    plan.snapped = hit.snapped && new_edge == hit.start;
    plan.snap_line = plan.snapped ? hit.line : 0;
    if (start_edge) {
        plan.start = new_edge;
        plan.duration = sub(end, new_edge);
    } else {
        plan.start = start;
        plan.duration = sub(new_edge, start);
    }
    plan.unchanged = plan.start == ctx->start && plan.duration == ctx->duration;
    plan.ghosts.reserve(partners.size());
    for (const Partner& p : partners) {
        const TrackRowData& track = view.tracks[static_cast<std::size_t>(p.track_index)];
        if (start_edge) {
            plan.ghosts.push_back({track.color, sub(p.clip->duration_ticks, dt), p.track_index, add(p.clip->start_tick, dt)});
        } else {
            plan.ghosts.push_back({track.color, add(p.clip->duration_ticks, dt), p.track_index, p.clip->start_tick});
        }
    }
    return plan;
}

DropPlan resolve_drop_placement(const ProjectViewData& view, std::string_view item_kind, Tick item_duration,
                                Tick pointer, std::int32_t target_track_index, Tick playhead, Tick threshold,
                                bool magnet) {
    const std::optional<std::int32_t> kind = kind_from_name(item_kind);
    const TrackRowData* target = nullptr;
    std::int32_t index = target_track_index;
    if (const TrackRowData* t = track_at(view, target_track_index); t != nullptr && kind && t->kind == *kind && !t->locked) {
        target = t;
    } else if (kind == kKindVideo) {
        const std::optional<std::int32_t> main = main_track_index(view.tracks);
        if (main) {
            const TrackRowData& m = view.tracks[static_cast<std::size_t>(*main)];
            if (!m.locked && m.clips.empty()) {
                target = &m;
                index = *main;
            }
        }
    }

    DropPlan plan;
    plan.track_index = index;
    if (target != nullptr) plan.track_id = target->id;
    if (magnet && kind == kKindVideo && target != nullptr && is_main_track(view.tracks, target->id)) {
        const MagnetSlot slot = magnet_slot(target->clips, std::nullopt, std::max<Tick>(pointer, 0));
        plan.magnet_position = slot.position;
        plan.start = slot.start;
        plan.magnet = true;
        return plan;
    }
    const SnapHit hit = snap_range(view, {}, {}, pointer, item_duration, threshold, playhead);
    plan.start = std::max<Tick>(hit.start, 0);
    plan.snapped = hit.snapped && hit.start >= 0;
    plan.snap_line = plan.snapped ? hit.line : 0;
    return plan;
}

JunctionHit transition_junction(const ProjectViewData& view, Tick pointer, std::int32_t track_index,
                                Tick threshold) {
    JunctionHit none{{}, 0, track_index, false};
    const TrackRowData* track = track_at(view, track_index);
    if (threshold < 1 || track == nullptr || track->locked) return none;
    if (track->kind != kKindVideo && track->kind != kKindText && track->kind != kKindSticker) return none;

    std::vector<const ClipRowData*> sorted;
    sorted.reserve(track->clips.size());
    for (const auto& c : track->clips) sorted.push_back(&c);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ClipRowData* a, const ClipRowData* b) { return a->start_tick < b->start_tick; });
    const ClipRowData* best = nullptr;
    std::int64_t best_d = 0;
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        const Tick at = clip_end(*sorted[i]);
        if (at != sorted[i + 1]->start_tick) continue;
        const std::int64_t d = distance(at, pointer);
        if (d <= threshold && (best == nullptr || d < best_d)) {
            best = sorted[i];
            best_d = d;
        }
    }
    if (best == nullptr) return none;
    return {best->id, clip_end(*best), track_index, true};
}

}  // namespace tarvine::desktop::snap
