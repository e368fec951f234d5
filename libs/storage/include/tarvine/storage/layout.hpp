#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/storage/cache_id.hpp"
#include "tarvine/storage/error.hpp"

namespace tarvine::storage {

// A running total of bytes and files that measurements add to.
struct StorageUsage {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool operator==(const StorageUsage&) const = default;
};

// The absolute `path` normalised without touching the disk: "." dropped, ".."
// removing the name before it and never climbing above "/". Refuses an empty
// path, a relative one (`NotAbsolute` carrying `label`) and, unless
// `allow_fs_root`, the filesystem root itself.
[[nodiscard]] std::expected<std::filesystem::path, StorageError> validate_cache_root(
    const std::filesystem::path& path, std::string_view label, bool allow_fs_root);

// Whether `a` and `b` are equal or one lies inside the other, comparing whole
// components exactly. Lexical only: two spellings of one folder through a
// link are caught where canonical paths are compared.
[[nodiscard]] bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

// Where the cache folder `path` physically is: its nearest existing ancestor
// canonicalised (links above the folder followed), the missing names
// appended. The folder itself, when it exists, must be a real directory
// that is not a link and not the root of a mounted file system.
[[nodiscard]] std::expected<std::filesystem::path, StorageError> resolve_physical_root(
    const std::filesystem::path& path, const fs::FileSystem& files = fs::system_file_system());

// The entry's metadata without following a link; nullopt when nothing is
// there; `Io` with `step` for any other failure.
[[nodiscard]] std::expected<std::optional<fs::EntryStat>, StorageError> metadata_if_exists(
    const std::filesystem::path& path, std::string_view step,
    const fs::FileSystem& files = fs::system_file_system());

// Adds one entry to `usage`; on overflow `UsageOverflow` and `usage` unchanged.
[[nodiscard]] std::expected<void, StorageError> accumulate_usage(StorageUsage& usage,
                                                                 const fs::EntryStat& meta);

// Where every disk cache lives: under `root` in its default folder, or in
// the folder the user chose for it.
class StorageLayout {
public:
    // A layout with the validated `root` and no overrides.
    [[nodiscard]] static std::expected<StorageLayout, StorageError> create(
        const std::filesystem::path& root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    // Ordered by the cache table.
    [[nodiscard]] const std::map<CacheId, std::filesystem::path>& overrides() const {
        return overrides_;
    }

    // Gives `id` the folder `path`, answering the override it replaced. The
    // folder may overlap no other disk cache's default folder nor its
    // override. On error the layout is unchanged.
    std::expected<std::optional<std::filesystem::path>, StorageError> set_override(
        CacheId id, const std::filesystem::path& path);

    // The cache's folder; nullopt for a memory cache.
    [[nodiscard]] std::optional<std::filesystem::path> cache_dir(CacheId id) const;

    // The physical folder of every disk cache, in table order; no two may
    // overlap once links are resolved.
    [[nodiscard]] std::expected<std::vector<std::pair<CacheId, std::filesystem::path>>,
                                StorageError>
    resolve_disk_caches(const fs::FileSystem& files = fs::system_file_system()) const;

    bool operator==(const StorageLayout&) const = default;

private:
    explicit StorageLayout(std::filesystem::path root) : root_(std::move(root)) {}

    std::filesystem::path root_;
    std::map<CacheId, std::filesystem::path> overrides_;
};

// The layout start-up builds from the settings: `root`, then one override
// per entry of `paths` in table order (proxies, analysis, ai_models,
// download, catalog, luts, lottie, templates). The first error is returned;
// the caller then falls back to its default layout.
[[nodiscard]] std::expected<StorageLayout, StorageError> build_storage_layout(
    const std::filesystem::path& root, const std::map<CacheId, std::filesystem::path>& paths);

}  // namespace tarvine::storage
