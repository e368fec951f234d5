#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvine/storage/shared_layout.hpp"

namespace tarvine::desktop::engine_session {

// "context: detail", the detail cut to its first 240 characters (UTF-8
// code points) with "…" appended when it was longer.
[[nodiscard]] std::string bounded_detail(std::string_view context, std::string_view detail);

// The twelve caches of `snapshot` in table order: every disk cache has an
// absolute folder, no memory cache has one, the disk folders resolve and
// do not overlap, and the download cache's root is the layout's download
// folder. The first inconsistency is the error.
std::expected<void, std::string> check_cache_layout(const storage::StorageLayoutSnapshot& snapshot,
                                                    const std::filesystem::path& download_root);

}  // namespace tarvine::desktop::engine_session
