#pragma once

// The actions that put clips on the timeline, take them off, move them, cut
// them in two, retime them by a speed curve and group them, with the undo
// entries they leave. A clip keeps its id through every undo and redo.

#include <expected>
#include <optional>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::engine::action {

// Takes a clip off the timeline; yields the entry that puts it back.
class RemoveClipEntry final : public UndoEntry {
public:
    explicit RemoveClipEntry(models::ClipId clip) : clip_(clip) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::ClipId clip_;
};

// Puts a removed clip back on its track under its own id; yields its removal.
class ReinsertClipEntry final : public UndoEntry {
public:
    ReinsertClipEntry(models::Clip clip, models::TrackId track)
        : clip_(std::move(clip)), track_(track) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Clip clip_;
    models::TrackId track_;
};

// Moves a clip to a track and start; yields the move back. The clip keeps
// the length it has when the entry runs.
class MoveClipEntry final : public UndoEntry {
public:
    MoveClipEntry(models::ClipId clip, models::TrackId track, core::RationalTime start)
        : clip_(clip), track_(track), start_(start) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::ClipId clip_;
    models::TrackId track_;
    core::RationalTime start_;
};

// Takes the right part of a split away and puts the whole clip back in
// place of the left part. When the split carried the transition at the
// clip's right end over to the right part, the transition goes back to the
// clip. Everything is looked up before anything changes.
class UnsplitEntry final : public UndoEntry {
public:
    UnsplitEntry(models::Clip whole, models::ClipId right, bool carried_transition)
        : whole_(std::move(whole)), right_(right), carried_transition_(carried_transition) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Clip whole_;  // its id is the clip's
    models::ClipId right_;
    bool carried_transition_;
};

// Cuts the clip again: the left part in place of the clip, the right part
// inserted on the track, the transition carried over again when it was.
// Either all of it happens or nothing does.
class ResplitEntry final : public UndoEntry {
public:
    ResplitEntry(models::Clip left, models::Clip right, models::TrackId track,
                 bool carried_transition)
        : left_(std::move(left)),
          right_(std::move(right)),
          track_(track),
          carried_transition_(carried_transition) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Clip left_;   // its id is the clip's
    models::Clip right_;  // its id is the right part's
    models::TrackId track_;
    bool carried_transition_;
};

// A clip that came into being and the entry that takes it away again.
struct CreatedClip {
    models::ClipId clip;
    UndoEntryPtr undo;
};

std::expected<CreatedClip, EngineError> add_clip(EditContext& ctx, AddClip payload);
std::expected<CreatedClip, EngineError> add_generated(EditContext& ctx, AddGenerated payload);
// A full copy with a fresh id and no link; it never ripples, so a copy that
// would overlap fails.
std::expected<CreatedClip, EngineError> duplicate_clip(EditContext& ctx, DuplicateClip payload);

// Also the run of RemoveClipEntry; yields a ReinsertClipEntry.
std::expected<UndoEntryPtr, EngineError> remove_clip(EditContext& ctx, models::ClipId clip);
// Also the run of MoveClipEntry; yields the move back to the old track and start.
std::expected<UndoEntryPtr, EngineError> move_clip(EditContext& ctx, models::ClipId clip,
                                                   models::TrackId track,
                                                   core::RationalTime start);

// Cuts the clip at `at`. A transition from the clip to its right neighbour
// is carried over to the new right part (which now ends where the clip
// ended), so the cut keeps it; the entry puts it back on undo.
std::expected<CreatedClip, EngineError> split_clip(EditContext& ctx, models::ClipId clip,
                                                   core::RationalTime at);

std::expected<UndoEntryPtr, EngineError> set_speed_curve(EditContext& ctx, SetSpeedCurve payload);

// Puts the listed clips into one new link group under a link id that no
// clip of the project carries yet.
std::expected<UndoEntryPtr, EngineError> link_clips(EditContext& ctx,
                                                    const std::vector<models::ClipId>& clips);
// Dissolves the whole link group of every listed clip.
std::expected<UndoEntryPtr, EngineError> unlink_clips(EditContext& ctx,
                                                      const std::vector<models::ClipId>& clips);

}  // namespace tarvine::engine::action
