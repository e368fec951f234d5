#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::preview_worker {

using NaturalSize = std::pair<std::uint32_t, std::uint32_t>;

// One complete published copy of the project with what the UI needs to
// know of the engine. Every publication replaces the previous one whole.
struct ProjectProjection {
    models::Project project;
    std::string file_stem;  // of the bound project file; empty when unbound
    std::string file_path;  // the bound path; empty when unbound
    // Natural size, in canvas pixels, of each generated clip's content;
    // clips whose content lays out empty have no entry.
    std::unordered_map<models::ClipId, NaturalSize> generator_sizes;
    // Media whose file cannot be examined on disk.
    std::set<models::MediaId> missing_media;
    bool can_undo = false;
    bool can_redo = false;
    bool dirty = false;
    bool has_file = false;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
};

// The text of a path's file name before its last '.', lossily UTF-8; the
// whole name when it has no '.' or only a leading one; ".." stays; empty
// without a file name.
[[nodiscard]] std::string file_stem_text(const std::filesystem::path& path);

namespace publish {

// Builds the projection, hands the mixer its own copy of the project and
// posts the projection to the UI. Never blocks on the UI.
void publish_projection(engine::Engine& engine, const WorkerLinks& links);
void publish_session_error(const WorkerLinks& links, std::string message);
void bump_session_epoch(const WorkerLinks& links);

// The projection alone (what publish_projection posts).
[[nodiscard]] ProjectProjection make_projection(engine::Engine& engine);

}  // namespace publish

}  // namespace tarvine::desktop::preview_worker
