#include "tarvine/models/track.hpp"

#include <algorithm>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::models {

bool accepts(TrackKind kind, const ClipSource& content) {
    return std::visit(overloaded{
                          [kind](const clip_source::Media&) {
                              return kind == TrackKind::Video || kind == TrackKind::Audio;
                          },
                          [kind](const Generator& g) { return g.track_kind() == kind; },
                      },
                      content);
}

Transition Transition::make(std::string transition_id, ClipId left, ClipId right,
                            std::int64_t duration) {
    return Transition{std::move(transition_id), left, right, std::max<std::int64_t>(duration, 1)};
}

Track Track::make(TrackId track_id, TrackKind kind, std::string name, bool pinned) {
    Track t;
    t.id = track_id;
    t.kind = kind;
    t.name = std::move(name);
    t.pinned = pinned;
    return t;
}

const Clip* Track::clip(ClipId clip_id) const {
    const auto it = clips.find(clip_id);
    return it == clips.end() ? nullptr : &it->second;
}

Clip* Track::clip(ClipId clip_id) {
    const auto it = clips.find(clip_id);
    return it == clips.end() ? nullptr : &it->second;
}

std::vector<const Clip*> Track::clips_sorted() const {
    std::vector<const Clip*> out;
    out.reserve(clips.size());
    for (const auto& [cid, c] : clips) {
        out.push_back(&c);
    }
    std::sort(out.begin(), out.end(), [](const Clip* a, const Clip* b) {
        if (a->timeline.start.value != b->timeline.start.value) {
            return a->timeline.start.value < b->timeline.start.value;
        }
        return a->id < b->id;
    });
    return out;
}

namespace {
// start + duration without overflow: saturates at the i64 bounds.
std::int64_t saturating_end(const core::TimeRange& r) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(r.start.value, r.duration.value, &out)) {
        return r.duration.value > 0 ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}
}  // namespace

std::int64_t Track::end() const {
    std::int64_t best = 0;
    bool any = false;
    for (const auto& [cid, c] : clips) {
        const std::int64_t e = saturating_end(c.timeline);
        best = any ? std::max(best, e) : e;
        any = true;
    }
    return best;
}

const Transition* Track::transition_after(ClipId left) const {
    const auto it = std::find_if(transitions.begin(), transitions.end(),
                                 [left](const Transition& t) { return t.left == left; });
    return it == transitions.end() ? nullptr : &*it;
}

Transition* Track::transition_after(ClipId left) {
    const auto it = std::find_if(transitions.begin(), transitions.end(),
                                 [left](const Transition& t) { return t.left == left; });
    return it == transitions.end() ? nullptr : &*it;
}

std::expected<bool, ModelError> Track::overlapping_clip(const core::TimeRange& range,
                                                        std::optional<ClipId> skip) const {
    for (const auto& [cid, c] : clips) {
        if (skip && *skip == cid) {
            continue;
        }
        if (c.timeline.start.rate != range.start.rate) {
            return std::unexpected(
                ModelError(model_error::RateMismatch{range.start.rate, c.timeline.start.rate}));
        }
        if (range.duration.value >= 1 && c.timeline.duration.value >= 1 &&
            c.timeline.start.value < saturating_end(range) &&
            range.start.value < saturating_end(c.timeline)) {
            return true;
        }
    }
    return false;
}

bool Track::clips_adjacent(ClipId left, ClipId right) const {
    const Clip* l = clip(left);
    const Clip* r = clip(right);
    if (l == nullptr || r == nullptr) {
        return false;
    }
    std::int64_t end = 0;
    if (__builtin_add_overflow(l->timeline.start.value, l->timeline.duration.value, &end)) {
        return false;
    }
    return end == r->timeline.start.value;
}

void Track::upsert_transition(Transition t) {
    if (Transition* existing = transition_after(t.left)) {
        *existing = std::move(t);
        return;
    }
    transitions.push_back(std::move(t));
}

}  // namespace tarvine::models
