#pragma once

// Saving the open project as a template, and replacing it with a project
// made from a template and the user's media picks.

#include <expected>
#include <filesystem>
#include <vector>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/template.hpp"

namespace tarvine::engine::action {

// Writes a copy of the project, with `meta`, as a template file. The engine
// is not changed.
[[nodiscard]] std::expected<void, EngineError> save_as_template(EditContext& ctx,
                                                                std::filesystem::path path,
                                                                models::TemplateMeta meta);

// Reads the template, probes the picks (canonical paths, in slot order) and
// puts the instantiated project in place of the context's; the binding goes
// and the history is cleared. On failure nothing changes.
[[nodiscard]] std::expected<void, EngineError> apply_template(EditContext& ctx,
                                                              std::filesystem::path path,
                                                              std::vector<TemplatePick> picks);

}  // namespace tarvine::engine::action
