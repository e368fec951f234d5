#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/canvas.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/marker.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/track.hpp"
#include "tarvine/models/transition.hpp"

namespace tarvine::models {

// Every track's transition list, in `order` sequence (empty lists included).
using TransitionsSnapshot = std::vector<std::pair<TrackId, std::vector<Transition>>>;

// Tracks, clips, markers and the canvas of a project.
//
// Invariants kept by every operation here:
//  1. `order` and the keys of `tracks` are the same set, each id once.
//  2. `clip_index` has exactly one entry per clip of every track, naming it.
//  3. When a Video track exists exactly one Video track is main; none otherwise.
//  4. `order` follows the ordering rule: audio, main, other visual, text.
//  5. Clips on one track do not overlap.
//  Markers are sorted by (tick value, MarkerId) at the timeline rate.
struct Timeline {
    core::Rational frame_rate;
    std::unordered_map<TrackId, Track> tracks;
    std::vector<TrackId> order;  // bottom layer first
    std::unordered_map<ClipId, TrackId> clip_index;
    std::vector<Marker> markers;
    CanvasSettings canvas;

    bool operator==(const Timeline&) const = default;

    [[nodiscard]] static Timeline make(core::Rational frame_rate);

    // ---- lookups (never fail; none is an empty result)
    [[nodiscard]] const Clip* clip(ClipId id) const;
    [[nodiscard]] Clip* clip(ClipId id);
    [[nodiscard]] const Track* track(TrackId id) const;
    [[nodiscard]] Track* track(TrackId id);
    [[nodiscard]] std::optional<TrackId> track_of_clip(ClipId id) const;
    // All tracks, in no defined order (`order` gives the layer order).
    [[nodiscard]] const std::unordered_map<TrackId, Track>& tracks_iter() const { return tracks; }
    [[nodiscard]] const Marker* marker(MarkerId id) const;
    // The first track in `order` that exists and is main.
    [[nodiscard]] std::optional<TrackId> main_track() const;
    // The latest clip end over all tracks, at the timeline rate.
    [[nodiscard]] core::RationalTime duration() const;
    [[nodiscard]] bool clip_plays_own_audio(ClipId id) const;
    [[nodiscard]] bool clip_has_linked_audio(ClipId id) const;

    // ---- tracks
    // Appends a track (an id that already exists is refused with
    // InvalidTimeRange, leaving the timeline unchanged), then applies the
    // main-track and ordering rules.
    [[nodiscard]] std::expected<TrackId, ModelError> push_track(Track track);
    // As push_track, inserting into `order` at min(index, size).
    [[nodiscard]] std::expected<TrackId, ModelError> insert_track_at(Track track,
                                                                     std::size_t index);
    // Moves within `order`; the ordering rule then undoes moves across classes.
    [[nodiscard]] std::expected<void, ModelError> move_track(TrackId id, std::size_t index);
    // The removed track with its clips and transitions, or none.
    std::optional<Track> remove_track(TrackId id);
    // Puts a removed track back at `index`; its id or one of its clip ids
    // already present is InvalidTimeRange.
    [[nodiscard]] std::expected<TrackId, ModelError> restore_track(Track track,
                                                                   std::size_t index);
    // The first main Video track in `order` stays main, every other main flag
    // goes; with Video tracks but no main one the first Video track becomes
    // main.
    void ensure_single_main_track();
    // Stable sort of `order`: audio, main, other visual, text.
    void sort_track_order();

    // ---- clips
    // Checks (in order): DuplicateClipId, UnknownTrack, TrackKindMismatch,
    // then RateMismatch / ClipOverlap against the track's clips.
    [[nodiscard]] std::expected<ClipId, ModelError> insert_clip(TrackId track, Clip clip);
    // Takes the clip off the timeline; transitions naming it stay until pruned.
    std::optional<Clip> take_clip(ClipId id);

    // ---- markers
    [[nodiscard]] std::expected<MarkerId, ModelError> add_marker(Marker marker);
    [[nodiscard]] std::expected<void, ModelError> set_marker(MarkerId id, core::RationalTime tick,
                                                             std::string name, MarkerColor color);
    std::optional<Marker> remove_marker(MarkerId id);

    // ---- transitions
    [[nodiscard]] bool any_track_has_transitions() const;
    [[nodiscard]] TransitionsSnapshot transitions_snapshot() const;
    // Drops every transition whose clips are no longer adjacent; true when
    // any was dropped.
    bool prune_invalid_transitions();
};

}  // namespace tarvine::models
