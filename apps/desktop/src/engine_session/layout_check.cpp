#include "engine_session/layout_check.hpp"

namespace tarvine::desktop::engine_session {

std::string bounded_detail(std::string_view context, std::string_view detail) {
    constexpr std::size_t kMaxChars = 240;
    std::string out(context);
    out += ": ";
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < detail.size()) {
        if (chars == kMaxChars) {
            out += "\u2026";
            return out;
        }
        std::size_t next = i + 1;
        while (next < detail.size() && (static_cast<unsigned char>(detail[next]) & 0xC0) == 0x80) ++next;
        out.append(detail.substr(i, next - i));
        ++chars;
        i = next;
    }
    return out;
}

std::expected<void, std::string> check_cache_layout(const storage::StorageLayoutSnapshot& snapshot,
                                                    const std::filesystem::path& download_root) {
    const storage::StorageLayout& layout = snapshot.layout;
    for (const storage::CacheId id : storage::CacheId::all()) {
        const auto dir = layout.cache_dir(id);
        if (id.on_disk()) {
            if (!dir) return std::unexpected(std::string("disk cache has no storage path"));
            if (!dir->is_absolute()) return std::unexpected(std::string("cache path must be absolute"));
        } else if (dir) {
            return std::unexpected(std::string("memory cache unexpectedly resolved to a disk path"));
        }
    }
    if (auto resolved = layout.resolve_disk_caches(); !resolved) {
        return std::unexpected(bounded_detail("cache layout failed filesystem validation", resolved.error().message()));
    }
    // Compared as the layout spells it: the cache was made from this very
    // folder, so any difference means the layout moved under it.
    if (layout.cache_dir(storage::CacheId::Download) != download_root) {
        return std::unexpected(std::string("download cache root does not match the active storage layout"));
    }
    return {};
}

}  // namespace tarvine::desktop::engine_session
