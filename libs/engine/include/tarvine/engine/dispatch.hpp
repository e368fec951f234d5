#pragma once

#include <expected>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/engine_error.hpp"
#include "tarvine/engine/outcome.hpp"
#include "tarvine/engine/undo_entry.hpp"

namespace tarvine::engine::action {

// What one dispatched action did and the entry that takes it back, if any.
struct Dispatched {
    ApplyOutcome outcome;
    UndoEntryPtr undo;
};

// Runs the handler of the action's kind. Called only by Engine::apply, which
// records the entry; the dispatch keeps nothing between calls.
std::expected<Dispatched, EngineError> dispatch(Action action, EditContext& ctx);

}  // namespace tarvine::engine::action
