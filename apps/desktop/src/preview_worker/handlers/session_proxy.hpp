#pragma once

// Proxies: smaller copies of large video files that the preview decodes in
// place of the originals. Binding changes neither the project nor its
// history; only the worker's renderer substitutes the file.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "preview_worker/frame_cache.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::proxy {

inline constexpr std::string_view kProxyTarget = "tarvine_desktop::preview_worker::proxy";

// Equal as the platform compares paths (a doubled separator does not make
// two paths differ, letter case does), after one trailing separator of each
// is dropped.
[[nodiscard]] bool same_media_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Binds a finished proxy unless its media item left the pool or was
// pointed at another file while the proxy was made.
void proxy_ready(engine::Engine& engine, std::uint64_t media_id, const std::filesystem::path& source_path,
                 const std::filesystem::path& proxy_path, FrameCache& cache, const WorkerLinks& links);

// Drops every binding and asks for every wanted proxy again, in media id order.
void invalidate(engine::Engine& engine, FrameCache& cache, const WorkerLinks& links);

}  // namespace tarvine::desktop::preview_worker::proxy
