#pragma once

// Replacing the open project with one read from a project file.

#include <expected>
#include <filesystem>

#include "tarvine/engine/undo_entry.hpp"

namespace tarvine::engine::action {

// Reads the project file at `path` and, with `check_media`, makes sure every
// media file it names exists. On success the read project replaces the
// context's, the binding becomes `path` as given and the history is
// cleared; on failure nothing changes.
[[nodiscard]] std::expected<void, EngineError> open_project(EditContext& ctx,
                                                            std::filesystem::path path,
                                                            bool check_media);

}  // namespace tarvine::engine::action
