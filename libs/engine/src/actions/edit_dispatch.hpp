#pragma once

#include <expected>
#include <optional>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/dispatch.hpp"

namespace tarvine::engine::action {

// The arms of the clip, track, ripple, property, parameter and effect kinds,
// with the transition guard around the layout edits. None for a kind that
// is not one of them.
std::optional<std::expected<Dispatched, EngineError>> dispatch_edit(Action& action,
                                                                    EditContext& ctx);

}  // namespace tarvine::engine::action
