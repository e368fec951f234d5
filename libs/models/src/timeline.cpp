#include "tarvine/models/timeline.hpp"

#include <algorithm>
#include <limits>

namespace tarvine::models {

namespace {

using model_error::InvalidTimeRange;

std::unexpected<ModelError> invalid_time_range() {
    return std::unexpected(ModelError(InvalidTimeRange{}));
}

std::int64_t saturating_end(const core::TimeRange& r) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(r.start.value, r.duration.value, &out)) {
        return r.duration.value > 0 ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

}  // namespace

Timeline Timeline::make(core::Rational frame_rate) {
    Timeline t;
    t.frame_rate = frame_rate;
    return t;
}

// ---- lookups ----------------------------------------------------------------

const Clip* Timeline::clip(ClipId id) const {
    const auto idx = clip_index.find(id);
    if (idx == clip_index.end()) {
        return nullptr;
    }
    const Track* t = track(idx->second);
    return t == nullptr ? nullptr : t->clip(id);
}

Clip* Timeline::clip(ClipId id) {
    const auto idx = clip_index.find(id);
    if (idx == clip_index.end()) {
        return nullptr;
    }
    Track* t = track(idx->second);
    return t == nullptr ? nullptr : t->clip(id);
}

const Track* Timeline::track(TrackId id) const {
    const auto it = tracks.find(id);
    return it == tracks.end() ? nullptr : &it->second;
}

Track* Timeline::track(TrackId id) {
    const auto it = tracks.find(id);
    return it == tracks.end() ? nullptr : &it->second;
}

std::optional<TrackId> Timeline::track_of_clip(ClipId id) const {
    const auto it = clip_index.find(id);
    if (it == clip_index.end()) {
        return std::nullopt;
    }
    return it->second;
}

const Marker* Timeline::marker(MarkerId id) const {
    const auto it = std::find_if(markers.begin(), markers.end(),
                                 [id](const Marker& m) { return m.id == id; });
    return it == markers.end() ? nullptr : &*it;
}

std::optional<TrackId> Timeline::main_track() const {
    for (const TrackId id : order) {
        const Track* t = track(id);
        if (t != nullptr && t->main) {
            return id;
        }
    }
    return std::nullopt;
}

core::RationalTime Timeline::duration() const {
    std::int64_t best = 0;
    for (const auto& [tid, t] : tracks) {
        for (const auto& [cid, c] : t.clips) {
            best = std::max(best, saturating_end(c.timeline));
        }
    }
    return core::RationalTime{best, frame_rate};
}

bool Timeline::clip_plays_own_audio(ClipId id) const {
    const Clip* c = clip(id);
    if (c == nullptr || c->freeze_frame) {
        return false;
    }
    const auto tid = track_of_clip(id);
    const Track* t = tid ? track(*tid) : nullptr;
    if (t == nullptr) {
        return false;
    }
    switch (t->kind) {
        case TrackKind::Audio: return true;
        case TrackKind::Video: return !clip_has_linked_audio(id);
        default: return false;
    }
}

bool Timeline::clip_has_linked_audio(ClipId id) const {
    const Clip* c = clip(id);
    if (c == nullptr || !c->link) {
        return false;
    }
    for (const TrackId tid : order) {
        const Track* t = track(tid);
        if (t == nullptr || t->kind != TrackKind::Audio) {
            continue;
        }
        for (const auto& [cid, other] : t->clips) {
            if (other.link == c->link) {
                return true;
            }
        }
    }
    return false;
}

// ---- track rules --------------------------------------------------------------

void Timeline::ensure_single_main_track() {
    std::optional<TrackId> first_video;
    bool kept = false;
    for (const TrackId id : order) {
        Track* t = track(id);
        if (t == nullptr) {
            continue;
        }
        if (t->kind != TrackKind::Video) {
            t->main = false;
            continue;
        }
        if (!first_video) {
            first_video = id;
        }
        if (t->main) {
            if (kept) {
                t->main = false;
            } else {
                kept = true;
            }
        }
    }
    if (first_video && !kept) {
        track(*first_video)->main = true;
    }
}

void Timeline::sort_track_order() {
    auto class_of = [this](TrackId id) {
        const Track* t = track(id);
        if (t == nullptr) {
            return 2;
        }
        if (t->kind == TrackKind::Audio) {
            return 0;
        }
        if (t->main) {
            return 1;
        }
        return t->kind == TrackKind::Text ? 3 : 2;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](TrackId a, TrackId b) { return class_of(a) < class_of(b); });
}

// ---- tracks -------------------------------------------------------------------

std::expected<TrackId, ModelError> Timeline::push_track(Track track) {
    return insert_track_at(std::move(track), order.size());
}

std::expected<TrackId, ModelError> Timeline::insert_track_at(Track track, std::size_t index) {
    // An id already in use would otherwise replace a track and orphan its
    // clips; clips that arrive with the track are indexed like restored ones.
    if (tracks.contains(track.id) ||
        std::find(order.begin(), order.end(), track.id) != order.end()) {
        return invalid_time_range();
    }
    for (const auto& [cid, c] : track.clips) {
        if (clip_index.contains(cid)) {
            return invalid_time_range();
        }
    }
    const TrackId id = track.id;
    for (const auto& [cid, c] : track.clips) {
        clip_index.emplace(cid, id);
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
    tracks.emplace(id, std::move(track));
    ensure_single_main_track();
    sort_track_order();
    return id;
}

std::expected<void, ModelError> Timeline::move_track(TrackId id, std::size_t index) {
    const auto it = std::find(order.begin(), order.end(), id);
    if (it == order.end()) {
        return std::unexpected(ModelError(model_error::UnknownTrack{id}));
    }
    const auto pos = static_cast<std::size_t>(it - order.begin());
    if (pos == index) {
        return {};
    }
    const std::size_t len = order.size();
    order.erase(it);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, len - 1)), id);
    sort_track_order();
    return {};
}

std::optional<Track> Timeline::remove_track(TrackId id) {
    const auto it = tracks.find(id);
    if (it == tracks.end()) {
        return std::nullopt;
    }
    Track removed = std::move(it->second);
    tracks.erase(it);
    std::erase(order, id);
    for (const auto& [cid, c] : removed.clips) {
        clip_index.erase(cid);
    }
    if (removed.main) {
        ensure_single_main_track();
        sort_track_order();
    }
    return removed;
}

std::expected<TrackId, ModelError> Timeline::restore_track(Track track, std::size_t index) {
    if (tracks.contains(track.id)) {
        return invalid_time_range();
    }
    for (const auto& [cid, c] : track.clips) {
        if (clip_index.contains(cid)) {
            return invalid_time_range();
        }
    }
    const TrackId id = track.id;
    // A stale id left in `order` would make it list the track twice.
    std::erase(order, id);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(index, order.size())), id);
    for (const auto& [cid, c] : track.clips) {
        clip_index.emplace(cid, id);
    }
    tracks.emplace(id, std::move(track));
    ensure_single_main_track();
    sort_track_order();
    return id;
}

// ---- clips --------------------------------------------------------------------

std::expected<ClipId, ModelError> Timeline::insert_clip(TrackId track_id, Clip clip) {
    if (clip_index.contains(clip.id)) {
        return std::unexpected(ModelError(model_error::DuplicateClipId{clip.id}));
    }
    Track* t = track(track_id);
    if (t == nullptr) {
        return std::unexpected(ModelError(model_error::UnknownTrack{track_id}));
    }
    if (!accepts(t->kind, clip.content)) {
        return std::unexpected(ModelError(model_error::TrackKindMismatch{track_id, t->kind}));
    }
    for (const auto& [cid, existing] : t->clips) {
        if (existing.timeline.start.rate != clip.timeline.start.rate) {
            return std::unexpected(ModelError(model_error::RateMismatch{
                clip.timeline.start.rate, existing.timeline.start.rate}));
        }
        if (clip.timeline.duration.value >= 1 && existing.timeline.duration.value >= 1 &&
            existing.timeline.start.value < saturating_end(clip.timeline) &&
            clip.timeline.start.value < saturating_end(existing.timeline)) {
            return std::unexpected(ModelError(model_error::ClipOverlap{track_id}));
        }
    }
    const ClipId id = clip.id;
    t->clips.emplace(id, std::move(clip));
    clip_index.emplace(id, track_id);
    return id;
}

std::optional<Clip> Timeline::take_clip(ClipId id) {
    const auto idx = clip_index.find(id);
    if (idx == clip_index.end()) {
        return std::nullopt;
    }
    const TrackId tid = idx->second;
    clip_index.erase(idx);
    Track* t = track(tid);
    if (t == nullptr) {
        return std::nullopt;
    }
    const auto it = t->clips.find(id);
    if (it == t->clips.end()) {
        return std::nullopt;
    }
    Clip out = std::move(it->second);
    t->clips.erase(it);
    return out;
}

// ---- markers ------------------------------------------------------------------

std::expected<MarkerId, ModelError> Timeline::add_marker(Marker marker) {
    if (marker.tick.value < 0 || marker.tick.rate.num <= 0 || marker.tick.rate.den <= 0 ||
        this->marker(marker.id) != nullptr) {
        return invalid_time_range();
    }
    if (!frame_rate.valid()) {
        marker.tick = core::RationalTime{0, frame_rate};
    } else if (marker.tick.rate != frame_rate) {
        marker.tick = core::RationalTime{
            core::RationalTime::rescale(marker.tick.value, marker.tick.rate, frame_rate),
            frame_rate};
    }
    const auto pos = std::upper_bound(markers.begin(), markers.end(), marker,
                                      [](const Marker& a, const Marker& b) {
                                          if (a.tick.value != b.tick.value) {
                                              return a.tick.value < b.tick.value;
                                          }
                                          return a.id < b.id;
                                      });
    const MarkerId id = marker.id;
    markers.insert(pos, std::move(marker));
    return id;
}

std::expected<void, ModelError> Timeline::set_marker(MarkerId id, core::RationalTime tick,
                                                     std::string name, MarkerColor color) {
    const auto it = std::find_if(markers.begin(), markers.end(),
                                 [id](const Marker& m) { return m.id == id; });
    if (it == markers.end()) {
        return std::unexpected(ModelError(model_error::UnknownMarker{id}));
    }
    const auto pos = it - markers.begin();
    Marker old = std::move(*it);
    markers.erase(it);
    auto added = add_marker(Marker{id, tick, std::move(name), color});
    if (!added) {
        // Back to exactly where it was, unchanged.
        markers.insert(markers.begin() + pos, std::move(old));
        return std::unexpected(added.error());
    }
    return {};
}

std::optional<Marker> Timeline::remove_marker(MarkerId id) {
    const auto it = std::find_if(markers.begin(), markers.end(),
                                 [id](const Marker& m) { return m.id == id; });
    if (it == markers.end()) {
        return std::nullopt;
    }
    Marker out = std::move(*it);
    markers.erase(it);
    return out;
}

// ---- transitions --------------------------------------------------------------

bool Timeline::any_track_has_transitions() const {
    return std::any_of(order.begin(), order.end(), [this](TrackId id) {
        const Track* t = track(id);
        return t != nullptr && !t->transitions.empty();
    });
}

TransitionsSnapshot Timeline::transitions_snapshot() const {
    TransitionsSnapshot out;
    for (const TrackId id : order) {
        if (const Track* t = track(id)) {
            out.emplace_back(id, t->transitions);
        }
    }
    return out;
}

bool Timeline::prune_invalid_transitions() {
    bool dropped = false;
    const std::vector<TrackId> ids = order;
    for (const TrackId id : ids) {
        Track* t = track(id);
        if (t == nullptr) {
            continue;
        }
        const auto removed = std::erase_if(t->transitions, [t](const Transition& tr) {
            return !t->clips_adjacent(tr.left, tr.right);
        });
        dropped = dropped || removed > 0;
    }
    return dropped;
}

}  // namespace tarvine::models
