#pragma once

#include <expected>
#include <optional>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/timeline.hpp"

namespace tarvine::engine::action {

// Puts every listed track's transition list back (tracks gone since are
// skipped, tracks not listed keep theirs); yields the lists it replaced.
// Never fails.
class RestoreTransitionsEntry final : public UndoEntry {
public:
    explicit RestoreTransitionsEntry(models::TransitionsSnapshot snapshot)
        : snapshot_(std::move(snapshot)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::TransitionsSnapshot snapshot_;
};

// Every track's transitions, or nothing when no track has one.
std::optional<models::TransitionsSnapshot> capture_transitions(const models::Project& project);

// After a guarded edit succeeded: drops transitions whose clips no longer
// abut; when any went, the edit's entry is bundled with the restore of the
// snapshot so that undo brings them back.
UndoEntryPtr prune_transitions(models::Project& project,
                               std::optional<models::TransitionsSnapshot> snapshot,
                               UndoEntryPtr handler_entry);

std::expected<UndoEntryPtr, EngineError> add_transition(EditContext& ctx, AddTransition payload);
std::expected<UndoEntryPtr, EngineError> remove_transition(EditContext& ctx,
                                                           const RemoveTransition& payload);
std::expected<UndoEntryPtr, EngineError> set_transition(EditContext& ctx,
                                                        const SetTransition& payload);

}  // namespace tarvine::engine::action
