#pragma once

// Media of the pool: telling the library workers about an item, pointing
// items at new files one by one or from a folder, and removing an item with
// or without the clips that play it.

#include <filesystem>
#include <string>
#include <string_view>

#include "preview_worker/links.hpp"
#include "preview_worker/session_types.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::project {

// The thumbnail request, the filmstrip registration and, for items with a
// picture that is not a still, the proxy request, in this order. A worker
// that has ended is not an error.
void announce_media(const models::MediaSource& media, const WorkerLinks& links);

MediaOutcome relink_media(engine::Engine& engine, std::string_view media_id, const std::filesystem::path& path,
                          const WorkerLinks* links);
FolderRelinkOutcome relink_folder(engine::Engine& engine, const std::filesystem::path& folder,
                                  const WorkerLinks* links);
void delete_media(engine::Engine& engine, std::string_view media_id, bool remove_clips, const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::project
