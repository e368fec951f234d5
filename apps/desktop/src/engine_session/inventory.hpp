#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine_session/download_cache.hpp"

namespace tarvine::desktop::cache_registry {

struct InventoryReport {
    std::uint64_t entries = 0;
    std::uint64_t loaded = 0;
    std::uint64_t skipped = 0;
    std::uint64_t rejected_media = 0;
    std::uint64_t protected_media = 0;
    bool draft_limit = false;
    bool byte_limit = false;

    // Only a complete inventory may let maintenance delete anything.
    [[nodiscard]] bool complete() const {
        return skipped == 0 && rejected_media == 0 && !draft_limit && !byte_limit;
    }
};

// The saved drafts under `drafts_root`, for the download cache's
// maintenance. Project files are not read yet, so the media a draft uses
// cannot be protected: every draft counts as skipped and the inventory is
// complete only when there is no draft. A drafts folder that cannot be
// listed counts as one skipped entry.
InventoryReport inventory_saved_projects(engine_session::DownloadCache& cache,
                                         const std::filesystem::path& drafts_root);

}  // namespace tarvine::desktop::cache_registry

namespace tarvine::desktop::engine_session {

// The download cache on `download_dir` with `quota_bytes`, its maintenance
// blocked until the saved drafts under `drafts_root` are inventoried, and
// unblocked only by a complete inventory. Without a folder: "download
// cache has no disk path".
std::expected<std::shared_ptr<DownloadCache>, std::string> open_download_cache(
    const std::optional<std::filesystem::path>& download_dir, std::uint64_t quota_bytes,
    const std::filesystem::path& drafts_root);

}  // namespace tarvine::desktop::engine_session
