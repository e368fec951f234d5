#include "tarvine/engine/transition_actions.hpp"

#include <vector>

#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

std::expected<UndoEntryPtr, EngineError> RestoreTransitionsEntry::run(EditContext& ctx) {
    models::TransitionsSnapshot current = ctx.project.timeline.transitions_snapshot();
    ctx.project.restore_transitions(std::move(snapshot_));
    return std::make_unique<RestoreTransitionsEntry>(std::move(current));
}

std::optional<models::TransitionsSnapshot> capture_transitions(const models::Project& project) {
    if (!project.timeline.any_track_has_transitions()) {
        return std::nullopt;
    }
    return project.timeline.transitions_snapshot();
}

UndoEntryPtr prune_transitions(models::Project& project,
                               std::optional<models::TransitionsSnapshot> snapshot,
                               UndoEntryPtr handler_entry) {
    if (!snapshot || !project.timeline.prune_invalid_transitions()) {
        return handler_entry;
    }
    // Run last to first: undo restores the lists, then reverses the edit.
    std::vector<UndoEntryPtr> parts;
    parts.reserve(2);
    parts.push_back(std::move(handler_entry));
    parts.push_back(std::make_unique<RestoreTransitionsEntry>(std::move(*snapshot)));
    return std::make_unique<CompoundEntry>(std::move(parts));
}

}  // namespace tarvine::engine::action
