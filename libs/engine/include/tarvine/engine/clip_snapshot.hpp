#pragma once

#include <expected>
#include <utility>

#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {

// A whole-clip copy taken before a one-clip edit. Running it puts the copy
// back in place of the clip (same id, same track; no range or overlap check)
// and yields the entry holding the state it replaced.
class RestoreClip final : public UndoEntry {
public:
    explicit RestoreClip(models::Clip snapshot) : snapshot_(std::move(snapshot)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

    [[nodiscard]] const models::Clip& snapshot() const { return snapshot_; }

private:
    models::Clip snapshot_;
};

namespace action {

// Runs one model edit of one clip with a snapshot of the clip taken before
// it; the edit is a callable taking the project and returning
// std::expected<T, ModelError>. The model's edits check everything before
// they write, so a refused edit leaves nothing to restore.
template <class Edit>
std::expected<UndoEntryPtr, EngineError> edit_with_snapshot(EditContext& ctx, models::ClipId clip,
                                                            Edit&& edit) {
    const models::Clip* current = ctx.project.clip(clip);
    if (current == nullptr) {
        return std::unexpected(
            EngineError(models::ModelError(models::model_error::UnknownClip{clip})));
    }
    models::Clip snapshot = *current;
    auto done = std::forward<Edit>(edit)(ctx.project);
    if (!done) {
        return std::unexpected(EngineError(std::move(done.error())));
    }
    return std::make_unique<RestoreClip>(std::move(snapshot));
}

}  // namespace action
}  // namespace tarvine::engine
