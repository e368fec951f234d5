#pragma once

// The worker's session operations: a fresh untitled project, a project read
// from a file, the project written to a file, and a template turned into a
// new session. Each tells the requester and the UI exactly what state the
// session is in when something fails half-way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "preview_worker/links.hpp"
#include "preview_worker/session_types.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::project {

inline constexpr std::string_view kProjectTarget = "tarvine_desktop::preview_worker::project";

// Whether the file a media item names can be examined (a link is followed).
[[nodiscard]] bool media_file_present(const std::filesystem::path& path);
[[nodiscard]] std::uint64_t missing_media_count(const models::Project& project);

NewSessionOutcome new_project(engine::Engine& engine);
SessionOutcome open_project(engine::Engine& engine, const std::filesystem::path& path);
// Saves to `target`, else to the bound path. With links, a failure shows a
// session error and a success publishes the projection.
SaveOutcome save_project(engine::Engine& engine, const std::optional<std::filesystem::path>& target,
                         const WorkerLinks* links);
SessionOutcome apply_template(engine::Engine& engine, const std::filesystem::path& path,
                              const std::vector<TemplatePick>& picks);

// Before a project replaces a dirty one, the dirty one is saved: to its
// bound path, or into a fresh draft when it has none. The failure that
// refuses the switch, or nothing when the switch may go ahead. With links, a
// save that happened publishes the saved state.
std::optional<SessionFailure> save_before_switch(engine::Engine& engine, const WorkerLinks* links);

// After a session operation: shows a failure's message (when asked), and,
// when the engine holds a new project, announces its media, publishes it
// and starts a new UI session epoch.
template <class Outcome>
const Outcome& finish_session_change(engine::Engine& engine, const WorkerLinks& links, const Outcome& outcome,
                                     bool publish_errors);

}  // namespace tarvine::desktop::preview_worker::project
