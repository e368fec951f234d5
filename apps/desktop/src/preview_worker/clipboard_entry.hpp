#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "tarvine/models/generator.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"

namespace tarvine::desktop::preview_worker {

// One copied clip: its content and length, where it came from, and where
// it sat relative to the earliest clip copied with it.
struct ClipboardEntry {
    std::optional<models::LinkId> link;
    models::ClipSource content;
    // The pool path of the media a media clip plays, as stored when copied:
    // ids are only meaningful inside one project, so a paste finds the
    // media again by this path.
    std::filesystem::path media_path;
    models::TrackId source_track;
    std::int64_t duration = 0;
    std::int64_t offset = 0;
    models::TrackKind track_kind = models::TrackKind::Video;
};

}  // namespace tarvine::desktop::preview_worker
