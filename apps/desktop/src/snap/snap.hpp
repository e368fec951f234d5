#pragma once

// Where a drag on the timeline would land: moves, trims, library drops,
// transition junctions and group moves, snapped to frame 0, the playhead,
// markers, clip edges and beats. Pure functions of the published rows; they
// never fail and run on every pointer move, so the single-clip queries walk
// the rows once and allocate nothing beyond their answer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "snap/tick_math.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::snap {

using ui_contract::ClipRowData;
using ui_contract::ProjectViewData;
using ui_contract::RowColor;
using ui_contract::TrackRowData;

// Track kinds as the rows number them.
inline constexpr std::int32_t kKindVideo = 0;
inline constexpr std::int32_t kKindAudio = 1;
inline constexpr std::int32_t kKindText = 2;
inline constexpr std::int32_t kKindSticker = 3;

// No neighbour after a clip: the trim's next start is this far away.
inline constexpr Tick kNoNextStart = 1073741823;

struct SnapHit {
    Tick line = 0;
    Tick start = 0;
    bool snapped = false;
    bool operator==(const SnapHit&) const = default;
};

struct MovePlan {
    std::string track_id;  // empty: a new track is needed
    Tick magnet_position = 0;
    Tick duration = 0;
    Tick start = 0;
    Tick snap_line = 0;
    std::int32_t track_index = 0;
    bool snapped = false;
    bool magnet = false;
    bool new_track = false;
    bool unchanged = false;
    bool operator==(const MovePlan&) const = default;
};

struct ClipGhost {
    RowColor colour;
    Tick duration = 0;
    std::int32_t track_index = 0;
    Tick start = 0;
    bool operator==(const ClipGhost&) const = default;
};

struct TrimPlan {
    std::vector<ClipGhost> ghosts;
    Tick duration = 0;
    Tick start = 0;
    Tick snap_line = 0;
    bool snapped = false;
    bool unchanged = false;
    bool operator==(const TrimPlan&) const = default;
};

struct DropPlan {
    std::string track_id;  // empty: no target
    Tick magnet_position = 0;
    Tick start = 0;
    Tick snap_line = 0;
    std::int32_t track_index = 0;
    bool snapped = false;
    bool magnet = false;
    bool operator==(const DropPlan&) const = default;
};

struct JunctionHit {
    std::string left_clip_id;
    Tick position = 0;
    std::int32_t track_index = 0;
    bool found = false;
    bool operator==(const JunctionHit&) const = default;
};

struct ClipPlacement {
    std::string clip_id;
    std::string track_id;  // the destination track
    Tick start = 0;
    bool operator==(const ClipPlacement&) const = default;
};

// Default-constructed, this is the empty plan: nothing can move.
struct GroupMovePlan {
    std::vector<ClipGhost> ghosts;
    std::vector<ClipPlacement> placements;
    Tick delta = 0;
    std::int32_t track_delta = 0;
    Tick snap_line = 0;
    bool snapped = false;
    bool unchanged = true;
    bool valid = false;
    bool operator==(const GroupMovePlan&) const = default;
};

struct MagnetSlot {
    std::int32_t slot = 0;  // insertion index among the other clips
    Tick position = 0;      // where the insertion marker is drawn
    Tick start = 0;         // where the dragged clip would start
    bool unchanged = false;
};

struct TrimContext {
    Tick start = 0;
    Tick duration = 0;
    Tick head_room = 0;
    Tick tail_room = 0;
    Tick previous_end = 0;
    Tick next_start = kNoNextStart;
};

// The range [x, x + w) attracted to frame 0, the playhead, the markers and
// every clip's start, end and beats except the dragged clip's own row
// (track_id and clip_id both equal). The end edge only pulls when w >= 2t,
// so a short clip is not yanked by its far edge. A threshold below 1 turns
// snapping off.
[[nodiscard]] SnapHit snap_range(const ProjectViewData& view, std::string_view track_id,
                                 std::string_view clip_id, Tick x, Tick w, Tick threshold,
                                 Tick playhead) noexcept;

// No clip of the track other than `ignore` overlaps [start, start + length).
[[nodiscard]] bool range_is_free(std::span<const ClipRowData> clips, Tick start, Tick length,
                                 std::optional<std::string_view> ignore = std::nullopt) noexcept;

// The first track with the main flag has this id.
[[nodiscard]] bool is_main_track(std::span<const TrackRowData> tracks, std::string_view track_id) noexcept;

// Insertion on the main track while the magnet is on: the slot whose
// midpoint the pointer has passed, with the start the dragged clip would
// take once the track closes up behind it.
[[nodiscard]] MagnetSlot magnet_slot(std::span<const ClipRowData> clips,
                                     std::optional<std::string_view> dragged, Tick x);

[[nodiscard]] std::optional<TrimContext> trim_context(std::span<const TrackRowData> tracks,
                                                      std::string_view track_id,
                                                      std::string_view clip_id) noexcept;

[[nodiscard]] std::optional<MovePlan> resolve_move(const ProjectViewData& view, std::string_view track_id,
                                                   std::string_view clip_id, Tick delta,
                                                   std::int32_t target_track_index, Tick playhead,
                                                   Tick threshold, bool magnet);

[[nodiscard]] std::optional<TrimPlan> resolve_trim(const ProjectViewData& view, std::string_view track_id,
                                                   std::string_view clip_id, bool start_edge, Tick delta,
                                                   Tick playhead, Tick threshold, bool linked, bool magnet);

// `item_kind` names a track kind ("video", "audio", "text", ...; case does
// not matter). An unknown kind finds no target.
[[nodiscard]] DropPlan resolve_drop_placement(const ProjectViewData& view, std::string_view item_kind,
                                              Tick item_duration, Tick pointer,
                                              std::int32_t target_track_index, Tick playhead,
                                              Tick threshold, bool magnet);

[[nodiscard]] JunctionHit transition_junction(const ProjectViewData& view, Tick pointer,
                                              std::int32_t track_index, Tick threshold);

// Ghost bars of the listed clips, by track index then start.
[[nodiscard]] std::vector<ClipGhost> clip_ghost_rows(const ProjectViewData& view,
                                                     std::span<const std::string> clip_ids);

[[nodiscard]] GroupMovePlan resolve_group_move(const ProjectViewData& view,
                                               std::span<const std::string> clip_ids,
                                               std::string_view track_id, std::string_view clip_id,
                                               Tick delta, std::int32_t target_track_index,
                                               Tick playhead, Tick threshold);

}  // namespace tarvine::desktop::snap
