#include "tarvine/storage/layout.hpp"

#include <cerrno>
#include <limits>
#include <string>

#include "os_errors.hpp"

namespace tarvine::storage {

namespace {

constexpr std::string_view kFsRootReason = "filesystem root is not allowed";

StorageError dangerous(std::string_view reason) {
    return {StorageError::DangerousPath{std::string(reason)}};
}

// The path's names without the root and without the empty name a trailing
// separator leaves.
std::vector<std::string> names_of(const std::filesystem::path& p) {
    std::vector<std::string> names;
    for (const auto& part : p.relative_path()) {
        if (!part.empty()) names.push_back(part.native());
    }
    return names;
}

std::filesystem::path default_dir(const std::filesystem::path& root, CacheId id) {
    // Every disk cache has a default folder; the table guarantees it.
    return root / std::string(*id.default_folder());
}

}  // namespace

std::expected<std::filesystem::path, StorageError> validate_cache_root(
    const std::filesystem::path& path, std::string_view label, bool allow_fs_root) {
    const std::string& text = path.native();
    if (text.empty()) return std::unexpected(dangerous("path is empty"));
    if (text.front() != '/') {
        return std::unexpected(StorageError{StorageError::NotAbsolute{std::string(label)}});
    }
    std::vector<std::string_view> kept;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(name);
    }
    if (kept.empty()) {
        if (!allow_fs_root) return std::unexpected(dangerous(kFsRootReason));
        return std::filesystem::path("/");
    }
    std::string out;
    for (const std::string_view name : kept) {
        out += '/';
        out += name;
    }
    return std::filesystem::path(std::move(out));
}

bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.has_root_directory() != b.has_root_directory()) return false;
    const std::vector<std::string> an = names_of(a);
    const std::vector<std::string> bn = names_of(b);
    const std::size_t common = std::min(an.size(), bn.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (an[i] != bn[i]) return false;
    }
    return true;
}

std::expected<std::optional<fs::EntryStat>, StorageError> metadata_if_exists(
    const std::filesystem::path& path, std::string_view step, const fs::FileSystem& files) {
    auto meta = files.lstat(path);
    if (meta) return std::optional<fs::EntryStat>(*meta);
    if (detail::is_not_found(meta.error())) return std::optional<fs::EntryStat>();
    return std::unexpected(io_error(step, meta.error()));
}

std::expected<void, StorageError> accumulate_usage(StorageUsage& usage, const fs::EntryStat& meta) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    if (usage.bytes > kMax - meta.size || usage.files == kMax) {
        return std::unexpected(StorageError{StorageError::UsageOverflow{}});
    }
    usage.bytes += meta.size;
    usage.files += 1;
    return {};
}

std::expected<std::filesystem::path, StorageError> resolve_physical_root(
    const std::filesystem::path& path, const fs::FileSystem& files) {
    auto valid = validate_cache_root(path, "resolved cache root", false);
    if (!valid) return std::unexpected(valid.error());

    std::vector<std::string> missing;  // last name first
    std::filesystem::path current = *valid;
    fs::EntryStat found;
    for (;;) {
        auto meta = files.lstat(current);
        if (meta) {
            found = *meta;
            break;
        }
        if (detail::is_os_error(meta.error(), ENOTDIR)) {
            return std::unexpected(StorageError{StorageError::RootNotDirectory{}});
        }
        if (!detail::is_not_found(meta.error())) {
            return std::unexpected(io_error("inspect cache layout path", meta.error()));
        }
        if (!current.has_filename() || current.parent_path() == current) {
            return std::unexpected(dangerous("cache root has no existing ancestor"));
        }
        missing.push_back(current.filename().native());
        current = current.parent_path();
    }

    const bool is_folder_itself = missing.empty();
    if (is_folder_itself) {
        if (found.is_link()) return std::unexpected(StorageError{StorageError::RootIsSymlink{}});
        if (!found.is_real_dir()) return std::unexpected(StorageError{StorageError::RootNotDirectory{}});
    } else if (!found.is_real_dir() && !found.is_link()) {
        return std::unexpected(StorageError{StorageError::RootNotDirectory{}});
    }

    auto canonical = files.canonicalize(current);
    if (!canonical) {
        return std::unexpected(io_error("canonicalize cache layout ancestor", canonical.error()));
    }
    auto target = files.stat(*canonical);
    if (!target) return std::unexpected(io_error("inspect canonical cache ancestor", target.error()));
    if (!target->is_real_dir()) return std::unexpected(StorageError{StorageError::RootNotDirectory{}});

    // A mounted volume used as the cache folder itself would be copied
    // whole by a relocation and wiped by a clear: it counts as a root.
    if (is_folder_itself && canonical->has_filename()) {
        auto parent = files.stat(canonical->parent_path());
        if (!parent) {
            return std::unexpected(io_error("inspect canonical cache ancestor", parent.error()));
        }
        if (parent->device != target->device) return std::unexpected(dangerous(kFsRootReason));
    }

    std::filesystem::path result = *canonical;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) result /= *it;
    return validate_cache_root(result, "physical cache root", false);
}

std::expected<StorageLayout, StorageError> StorageLayout::create(const std::filesystem::path& root) {
    auto valid = validate_cache_root(root, "storage root", false);
    if (!valid) return std::unexpected(valid.error());
    return StorageLayout(std::move(*valid));
}

std::expected<std::optional<std::filesystem::path>, StorageError> StorageLayout::set_override(
    CacheId id, const std::filesystem::path& path) {
    if (!id.on_disk()) return std::unexpected(StorageError{StorageError::NoDiskPath{id}});
    auto valid = validate_cache_root(path, "cache override", false);
    if (!valid) return std::unexpected(valid.error());
    for (const CacheId other : CacheId::all()) {
        if (other == id || !other.on_disk()) continue;
        const StorageError overlap{StorageError::CachesOverlap{id, other}};
        // The default folder counts even when the other cache has moved:
        // a later reset of that override must not land inside this one.
        if (paths_overlap(*valid, default_dir(root_, other))) return std::unexpected(overlap);
        const auto it = overrides_.find(other);
        if (it != overrides_.end() && paths_overlap(*valid, it->second)) {
            return std::unexpected(overlap);
        }
    }
    std::optional<std::filesystem::path> replaced;
    if (auto it = overrides_.find(id); it != overrides_.end()) replaced = std::move(it->second);
    overrides_[id] = std::move(*valid);
    return replaced;
}

std::optional<std::filesystem::path> StorageLayout::cache_dir(CacheId id) const {
    if (!id.on_disk()) return std::nullopt;
    if (const auto it = overrides_.find(id); it != overrides_.end()) return it->second;
    return default_dir(root_, id);
}

std::expected<std::vector<std::pair<CacheId, std::filesystem::path>>, StorageError>
StorageLayout::resolve_disk_caches(const fs::FileSystem& files) const {
    std::vector<std::pair<CacheId, std::filesystem::path>> resolved;
    for (const CacheId id : CacheId::all()) {
        if (!id.on_disk()) continue;
        const auto dir = cache_dir(id);
        if (!dir) return std::unexpected(dangerous("disk cache has no path"));
        auto physical = resolve_physical_root(*dir, files);
        if (!physical) return std::unexpected(physical.error());
        resolved.emplace_back(id, std::move(*physical));
    }
    for (std::size_t i = 0; i < resolved.size(); ++i) {
        for (std::size_t j = i + 1; j < resolved.size(); ++j) {
            if (paths_overlap(resolved[i].second, resolved[j].second)) {
                return std::unexpected(
                    StorageError{StorageError::CachesOverlap{resolved[i].first, resolved[j].first}});
            }
        }
    }
    return resolved;
}

std::expected<StorageLayout, StorageError> build_storage_layout(
    const std::filesystem::path& root, const std::map<CacheId, std::filesystem::path>& paths) {
    auto layout = StorageLayout::create(root);
    if (!layout) return layout;
    // The map's order is the table's, which is the order the checks see.
    for (const auto& [id, path] : paths) {
        if (auto set = layout->set_override(id, path); !set) return std::unexpected(set.error());
    }
    return layout;
}

}  // namespace tarvine::storage
