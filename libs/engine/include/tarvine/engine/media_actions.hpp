#pragma once

// The actions on the project's media pool: import, removal and relink, and
// the probe that turns a file into a complete pool item.

#include <expected>
#include <filesystem>
#include <utility>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/media_source.hpp"

namespace tarvine::engine {

namespace import {

// Probes the file and builds the pool item for it under a fresh MediaId.
// A still becomes five seconds at 1000/1 without sound; a probe failure is
// EngineError::Media.
[[nodiscard]] std::expected<models::MediaSource, EngineError> probe_media_source(
    const std::filesystem::path& path);

// The platform's canonical form of a path (absolute, links resolved), or
// EngineError::Io with the system's message.
[[nodiscard]] std::expected<std::filesystem::path, EngineError> canonical_path(
    const std::filesystem::path& path);

}  // namespace import

// Takes a media item out of the pool; its run yields a RestoreMediaEntry.
class RemoveMediaEntry final : public UndoEntry {
public:
    explicit RemoveMediaEntry(models::MediaId media) : media_(media) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::MediaId media_;
};

// Puts a removed media item back under its own id; yields a RemoveMediaEntry.
class RestoreMediaEntry final : public UndoEntry {
public:
    explicit RestoreMediaEntry(models::MediaSource media) : media_(std::move(media)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::MediaSource media_;
};

// The source range and beats of one clip that plays a relinked item.
struct RelinkedClip {
    models::ClipId clip;
    core::TimeRange source;
    std::vector<std::int64_t> beats;
};

// Puts a media item and the source ranges of the clips that play it back as
// they were before a relink; yields the entry that relinks again.
class RestoreRelinkEntry final : public UndoEntry {
public:
    RestoreRelinkEntry(models::MediaSource media, std::vector<RelinkedClip> clips)
        : media_(std::move(media)), clips_(std::move(clips)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::MediaSource media_;
    std::vector<RelinkedClip> clips_;
};

namespace action {

// The id of the imported (or already present) item, and the entry that
// takes a new item out again; none when the file was in the pool already,
// in which case nothing changed.
struct MediaImport {
    models::MediaId media;
    UndoEntryPtr undo;
};

[[nodiscard]] std::expected<MediaImport, EngineError> import_media(EditContext& ctx,
                                                                   std::filesystem::path path);

// Removes an item that no clip plays; the entry puts it back.
[[nodiscard]] std::expected<UndoEntryPtr, EngineError> remove_media(models::MediaId media,
                                                                    EditContext& ctx);

// Puts a kept item back into the pool, replacing any item with its id.
[[nodiscard]] UndoEntryPtr restore_media(models::MediaSource media, EditContext& ctx);

// Points the item at another file. The clips that play it keep playing the
// same moments: their source ranges (and beat marks) are converted to the
// new file's rate, and the relink is refused when one no longer fits inside
// the new file. The entry undoes the relink.
[[nodiscard]] std::expected<UndoEntryPtr, EngineError> relink_media(EditContext& ctx,
                                                                    models::MediaId media,
                                                                    std::filesystem::path path);

}  // namespace action
}  // namespace tarvine::engine
