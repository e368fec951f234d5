#include "tarvine/engine/clip_snapshot.hpp"

#include <utility>

namespace tarvine::engine {

std::expected<UndoEntryPtr, EngineError> RestoreClip::run(EditContext& ctx) {
    models::Clip* live = ctx.project.clip(snapshot_.id);
    if (live == nullptr) {
        return std::unexpected(
            EngineError(models::ModelError(models::model_error::UnknownClip{snapshot_.id})));
    }
    // Swapping hands the live state to the inverse without a second copy.
    std::swap(*live, snapshot_);
    return std::make_unique<RestoreClip>(std::move(snapshot_));
}

}  // namespace tarvine::engine
