#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tarvine/cloud/cloud_error.hpp"
#include "tarvine/fs/file_system.hpp"

namespace spdlog {
class logger;
}

namespace tarvine::cloud {

class DownloadCache;

// How long eviction, clearing and a root switch wait for running downloads.
inline constexpr std::chrono::milliseconds kMaintenanceWait{std::chrono::seconds(30)};

// Keys name a file under the cache root by its path relative to it.
inline constexpr std::size_t kMaxDownloadKeyBytes = 1024;

// The key's components (the non-empty pieces between "/"), or BadResponse
// "invalid download cache key": an empty key, one longer than 1024 bytes, a
// leading "/", a "." or ".." component, no component at all, or a control
// character anywhere (a NUL would cut the path the system call sees).
std::expected<std::vector<std::string_view>, CloudError> validate_download_key(std::string_view key);

// The path with "." components and repeated separators taken out, the form
// protected paths are kept and compared in.
[[nodiscard]] std::string normal_path(const std::filesystem::path& p);

// One download in progress: the file's full path, and the cache's count of
// active operations raised while it lives, which keeps every deleting
// maintenance out. The cache must outlive it.
class DownloadLease {
public:
    DownloadLease(DownloadLease&& other) noexcept;
    DownloadLease& operator=(DownloadLease&& other) noexcept;
    DownloadLease(const DownloadLease&) = delete;
    DownloadLease& operator=(const DownloadLease&) = delete;
    ~DownloadLease() { end(); }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Ends the operation now; the path stays readable.
    void end();

private:
    friend class DownloadCache;
    DownloadLease(DownloadCache& cache, std::filesystem::path path) : cache_(&cache), path_(std::move(path)) {}

    DownloadCache* cache_ = nullptr;
    std::filesystem::path path_;
};

// One deleting maintenance (eviction, clearing, a root switch) running with
// no download active; none starts until it ends. The cache must outlive it.
class ExclusiveMaintenance {
public:
    ExclusiveMaintenance(ExclusiveMaintenance&& other) noexcept : cache_(std::exchange(other.cache_, nullptr)) {}
    ExclusiveMaintenance& operator=(ExclusiveMaintenance&& other) noexcept;
    ExclusiveMaintenance(const ExclusiveMaintenance&) = delete;
    ExclusiveMaintenance& operator=(const ExclusiveMaintenance&) = delete;
    ~ExclusiveMaintenance() { end(); }

    void end();

private:
    friend class DownloadCache;
    explicit ExclusiveMaintenance(DownloadCache& cache) : cache_(&cache) {}

    DownloadCache* cache_ = nullptr;
};

// What a clear took away and what it kept. Every count saturates.
struct DownloadClearReport {
    std::uint64_t removed_bytes = 0;
    std::uint64_t removed_files = 0;
    std::uint64_t kept_protected = 0;
    bool operator==(const DownloadClearReport&) const = default;
};

// The tree under a root, seen without following a link: every entry that is
// not a real directory (links to directories included) and every real
// directory, in the order met by a depth-first walk (last folder found,
// first listed). Folders that cannot be listed are passed over. A root that
// is not absolute or not a real directory gives nothing. Paths are kept as
// text, the root's followed by "/" and the names below it: a tree holds
// hundreds of thousands of them, and a path object splits each one into
// components.
struct DownloadTree {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
[[nodiscard]] DownloadTree scan_download_tree(const fs::FileSystem& fs, const std::filesystem::path& root);

// The one folder every downloaded library file lands in (sound effects,
// stock media and thumbnails, AI results, template bundles), shared by
// handle between the threads that download, protect, evict and clear.
// Nothing under the root is ever reached through a link, and nothing
// outside it is ever written or deleted.
//
// Lock order: the state mutex (only inside begin_exclusive, never held
// while a path is touched), then the root lock, then the protected set's.
class DownloadCache {
public:
    // `quota_bytes` is the budget for unprotected files (the settings' MiB
    // times 1048576).
    DownloadCache(std::filesystem::path root, std::uint64_t quota_bytes,
                  const fs::FileSystem& file_system = fs::system_file_system());
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    [[nodiscard]] std::filesystem::path root() const;

    // Takes effect at the next eviction; a running one keeps the value it read.
    void set_quota(std::uint64_t bytes) { quota_.store(bytes); }
    [[nodiscard]] std::uint64_t quota() const { return quota_.load(); }

    // While blocked, eviction does nothing and clearing is refused, so that
    // no file a project uses goes before the projects have been inventoried.
    // Downloads, protection and look-ups go on.
    void block_maintenance() { maintenance_blocked_.store(true); }
    void unblock_maintenance() { maintenance_blocked_.store(false); }
    [[nodiscard]] bool is_maintenance_blocked() const { return maintenance_blocked_.load(); }

    // Counts a download as active (waiting, without limit, for a running
    // maintenance to end) and resolves `key` to its full path, creating the
    // missing root and the key's parent folders one at a time. A parent that
    // is not a real directory, or a directory or link at the file's own
    // place, is "download cache path crosses an unsafe filesystem entry".
    std::expected<DownloadLease, CloudError> begin_operation(std::string_view key);

    // The full path of an existing cached file, made the newest for eviction.
    // Nothing is created; any failure gives no path.
    [[nodiscard]] std::optional<std::filesystem::path> cached_path(std::string_view key) const;

    // Keeps the file at `path`, which need not exist yet, from eviction and
    // clearing for the life of the process. The path must lie strictly
    // inside the root through plain names and must not be a directory or a
    // link.
    std::expected<void, CloudError> protect_file(const std::filesystem::path& path);

    // Deletes unprotected files, oldest first, until they fit the quota.
    // Never fails: a file that will not go is passed over, and a blocked or
    // busy cache is left alone (both logged at debug level).
    void enforce_quota(std::chrono::milliseconds wait = kMaintenanceWait);

    // Removes every unprotected file and every folder left empty, keeping the
    // root. The first failing delete ends it; what went stays gone.
    std::expected<DownloadClearReport, CloudError> clear(std::chrono::milliseconds wait = kMaintenanceWait);

    // Waits at most `timeout` for every active download to end, then keeps
    // new ones out until the guard goes. Timed out: "download cache files are
    // still in use".
    std::expected<ExclusiveMaintenance, CloudError> begin_exclusive(std::chrono::milliseconds timeout);

    // The state, for tests and diagnostics: live leases, whether a maintenance
    // runs, and how many threads wait for one of the two to end.
    struct StateSnapshot {
        std::uint64_t active = 0;
        bool exclusive = false;
        std::uint64_t waiting = 0;
    };
    [[nodiscard]] StateSnapshot state() const;

private:
    friend class DownloadLease;
    friend class ExclusiveMaintenance;

    void end_operation();
    void end_exclusive();
    std::expected<std::filesystem::path, CloudError> resolve_key(std::string_view key) const;
    [[nodiscard]] std::unordered_set<std::string> protected_copy() const;

    const fs::FileSystem& fs_;
    std::shared_ptr<spdlog::logger> log_;

    mutable std::mutex state_mutex_;
    std::condition_variable state_changed_;
    std::uint64_t active_ = 0;
    bool exclusive_ = false;
    std::uint64_t waiting_ = 0;

    mutable std::shared_mutex root_mutex_;
    std::filesystem::path root_;

    mutable std::shared_mutex protected_mutex_;
    std::unordered_set<std::string> protected_;

    std::atomic<std::uint64_t> quota_;
    std::atomic<bool> maintenance_blocked_{false};
};

}  // namespace tarvine::cloud
