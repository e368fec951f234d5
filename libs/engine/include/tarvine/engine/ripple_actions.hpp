#pragma once

// The two actions that close or open a gap on one track: ripple delete and
// shift, with their undo entries.

#include <expected>

#include "tarvine/core/time.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::engine::action {

// Moves the track's clips that start at or after the removed clip's start
// later by its duration and puts the clip back; yields a RippleDeleteEntry.
// Every check (track, rates, overflow, the reinsert) passes before anything
// changes, so the entry applies whole or not at all.
class RippleRestoreEntry final : public UndoEntry {
public:
    RippleRestoreEntry(models::Clip clip, models::TrackId track)
        : clip_(std::move(clip)), track_(track) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Clip clip_;
    models::TrackId track_;
};

// Ripple-deletes the clip again; yields a RippleRestoreEntry.
class RippleDeleteEntry final : public UndoEntry {
public:
    explicit RippleDeleteEntry(models::ClipId clip) : clip_(clip) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::ClipId clip_;
};

// Shifts the track's clips from a time by a signed delta; yields the shift
// that moves exactly those clips back.
class ShiftEntry final : public UndoEntry {
public:
    ShiftEntry(models::TrackId track, core::RationalTime from, core::RationalTime delta)
        : track_(track), from_(from), delta_(delta) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::TrackId track_;
    core::RationalTime from_;
    core::RationalTime delta_;
};

// Removes the clip and closes the gap it leaves; also the run of RippleDeleteEntry.
std::expected<UndoEntryPtr, EngineError> ripple_delete(EditContext& ctx, models::ClipId clip);
// Moves the track's clips that start at or after `at` by `delta`; also the
// run of ShiftEntry.
std::expected<UndoEntryPtr, EngineError> shift_clips(EditContext& ctx, models::TrackId track,
                                                     core::RationalTime at,
                                                     core::RationalTime delta);

}  // namespace tarvine::engine::action
