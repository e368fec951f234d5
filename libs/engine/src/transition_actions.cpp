#include "tarvine/engine/transition_actions.hpp"

#include <vector>

#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {
namespace {

// The transition kinds always snapshot, also on a timeline without
// transitions, so their undo restores every list exactly.
template <class Edit>
std::expected<UndoEntryPtr, EngineError> with_snapshot(EditContext& ctx, Edit&& edit) {
    models::TransitionsSnapshot snapshot = ctx.project.timeline.transitions_snapshot();
    auto done = edit(ctx.project);
    if (!done) {
        return std::unexpected(EngineError(std::move(done.error())));
    }
    return std::make_unique<RestoreTransitionsEntry>(std::move(snapshot));
}

}  // namespace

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

std::expected<UndoEntryPtr, EngineError> add_transition(EditContext& ctx, AddTransition payload) {
    return with_snapshot(ctx, [&](models::Project& p) {
        return p.add_transition(payload.clip, payload.transition_id);
    });
}

std::expected<UndoEntryPtr, EngineError> remove_transition(EditContext& ctx,
                                                           const RemoveTransition& payload) {
    return with_snapshot(ctx, [&](models::Project& p) { return p.remove_transition(payload.clip); });
}

std::expected<UndoEntryPtr, EngineError> set_transition(EditContext& ctx,
                                                        const SetTransition& payload) {
    return with_snapshot(
        ctx, [&](models::Project& p) { return p.set_transition(payload.clip, payload.duration); });
}

}  // namespace tarvine::engine::action
