#pragma once

// The actions on whole tracks: add, remove, move, rename and the four flags,
// with the undo entries they leave. A track keeps its id, clips and
// transitions through every undo and redo.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/track.hpp"

namespace tarvine::engine::action {

// Removes a track with its clips and transitions; yields a RestoreTrackEntry.
class RemoveTrackEntry final : public UndoEntry {
public:
    explicit RemoveTrackEntry(models::TrackId track) : track_(track) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::TrackId track_;
};

// Puts a removed track back at its former position in the order; yields
// its removal.
class RestoreTrackEntry final : public UndoEntry {
public:
    RestoreTrackEntry(models::Track track, std::size_t position)
        : track_(std::move(track)), position_(position) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Track track_;
    std::size_t position_;
};

// Moves a track to `to`; yields the move back to `back`.
class MoveTrackEntry final : public UndoEntry {
public:
    MoveTrackEntry(models::TrackId track, std::size_t to, std::size_t back)
        : track_(track), to_(to), back_(back) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::TrackId track_;
    std::size_t to_;
    std::size_t back_;
};

// Swaps a name into a track; yields the name it replaced.
class TrackNameEntry final : public UndoEntry {
public:
    TrackNameEntry(std::string name, models::TrackId track) : name_(std::move(name)), track_(track) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    std::string name_;
    models::TrackId track_;
};

struct TrackFlags {
    bool enabled = true;
    bool muted = false;
    bool locked = false;
    bool duck_source = false;
    bool operator==(const TrackFlags&) const = default;
};

// Writes all four flags of a track; yields the four it replaced.
class TrackFlagsEntry final : public UndoEntry {
public:
    TrackFlagsEntry(models::TrackId track, TrackFlags flags) : track_(track), flags_(flags) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::TrackId track_;
    TrackFlags flags_;
};

struct CreatedTrack {
    models::TrackId track;
    UndoEntryPtr undo;
};

// A fresh track (enabled, nothing else set) inserted at `index` or
// appended; the main-track and ordering rules then decide where it ends up.
std::expected<CreatedTrack, EngineError> add_track(EditContext& ctx, AddTrack payload);
// Also the run of RemoveTrackEntry; yields a RestoreTrackEntry.
std::expected<UndoEntryPtr, EngineError> remove_track(EditContext& ctx, models::TrackId track);
std::expected<UndoEntryPtr, EngineError> move_track(EditContext& ctx, models::TrackId track,
                                                    std::size_t index);
// Stores the name unchanged (empty allowed); also the run of TrackNameEntry.
std::expected<UndoEntryPtr, EngineError> set_track_name(EditContext& ctx, models::TrackId track,
                                                        std::string name);
// Sets each given flag and leaves the absent ones; also the run of
// TrackFlagsEntry with all four given.
std::expected<UndoEntryPtr, EngineError> set_track_flags(EditContext& ctx, models::TrackId track,
                                                         std::optional<bool> enabled,
                                                         std::optional<bool> muted,
                                                         std::optional<bool> locked,
                                                         std::optional<bool> duck_source);

}  // namespace tarvine::engine::action
