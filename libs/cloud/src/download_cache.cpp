#include "tarvine/cloud/download_cache.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "tarvine/core/log.hpp"

namespace tarvine::cloud {

namespace {

namespace stdfs = std::filesystem;
using fs::IoErrorKind;

constexpr std::string_view kInvalidKey = "invalid download cache key";
constexpr std::string_view kBadRoot = "download cache root must be an absolute, real directory";
constexpr std::string_view kUnsafeEntry = "download cache path crosses an unsafe filesystem entry";
constexpr std::string_view kInUse = "download cache files are still in use";
constexpr std::string_view kTooMany = "download cache has too many active operations";
constexpr std::string_view kBlocked = "download cache is protected until project media inventory completes";

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::unexpected<CloudError> fail(IoErrorKind kind, std::string_view message) {
    return std::unexpected(CloudError::io(kind, std::string(message)));
}

std::unexpected<CloudError> fail(const fs::IoError& error) { return std::unexpected(CloudError::io(error)); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > kMax - a ? kMax : a + b; }

// The non-empty pieces of `text` between "/", "." pieces dropped.
std::vector<std::string_view> path_pieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('/', at), text.size());
        const std::string_view piece = text.substr(at, end - at);
        if (!piece.empty() && piece != ".") pieces.push_back(piece);
        at = end + 1;
    }
    return pieces;
}

// A file that eviction may delete; `file` indexes the scanned tree's files,
// which also keeps ties in scan order.
struct EvictionCandidate {
    std::chrono::sys_time<std::chrono::nanoseconds> modified{};
    std::uint64_t size = 0;
    std::size_t file = 0;
};

}  // namespace

std::expected<std::vector<std::string_view>, CloudError> validate_download_key(std::string_view key) {
    const auto invalid = [] { return std::unexpected(CloudError::bad_response(std::string(kInvalidKey))); };
    if (key.empty() || key.size() > kMaxDownloadKeyBytes || key.front() == '/') return invalid();
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return invalid();
    }
    std::vector<std::string_view> components;
    std::size_t at = 0;
    while (at <= key.size()) {
        const std::size_t end = std::min(key.find('/', at), key.size());
        const std::string_view piece = key.substr(at, end - at);
        if (piece == "." || piece == "..") return invalid();
        if (!piece.empty()) components.push_back(piece);
        at = end + 1;
    }
    if (components.empty()) return invalid();
    return components;
}

std::string normal_path(const stdfs::path& p) {
    const std::string& text = p.native();
    std::string out;
    out.reserve(text.size());
    const bool absolute = !text.empty() && text.front() == '/';
    for (const std::string_view piece : path_pieces(text)) {
        if (absolute || !out.empty()) out.push_back('/');
        out.append(piece);
    }
    if (absolute && out.empty()) out.push_back('/');
    return out;
}

DownloadTree scan_download_tree(const fs::FileSystem& fs, const stdfs::path& root) {
    DownloadTree tree;
    if (!root.is_absolute()) return tree;
    const auto root_stat = fs.lstat(root);
    if (!root_stat || !root_stat->is_real_dir()) return tree;
    std::vector<std::string> stack{root.native()};
    while (!stack.empty()) {
        const std::string dir = std::move(stack.back());
        stack.pop_back();
        const bool slash = !dir.empty() && dir.back() == '/';
        // A folder that cannot be listed keeps what it gave before failing;
        // read_dir never lists through a link put in the folder's place.
        (void)fs.read_dir(dir, [&](std::string_view name, fs::EntryType type) {
            std::string entry;
            entry.reserve(dir.size() + 1 + name.size());
            entry.append(dir);
            if (!slash) entry.push_back('/');
            entry.append(name);
            if (type == fs::EntryType::Directory) {
                tree.folders.push_back(entry);
                stack.push_back(std::move(entry));
            } else {
                tree.files.push_back(std::move(entry));
            }
            return true;
        });
    }
    return tree;
}

DownloadLease::DownloadLease(DownloadLease&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), path_(std::move(other.path_)) {}

DownloadLease& DownloadLease::operator=(DownloadLease&& other) noexcept {
    if (this != &other) {
        end();
        cache_ = std::exchange(other.cache_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

void DownloadLease::end() {
    if (auto* cache = std::exchange(cache_, nullptr)) cache->end_operation();
}

ExclusiveMaintenance& ExclusiveMaintenance::operator=(ExclusiveMaintenance&& other) noexcept {
    if (this != &other) {
        end();
        cache_ = std::exchange(other.cache_, nullptr);
    }
    return *this;
}

void ExclusiveMaintenance::end() {
    if (auto* cache = std::exchange(cache_, nullptr)) cache->end_exclusive();
}

DownloadCache::DownloadCache(stdfs::path root, std::uint64_t quota_bytes, const fs::FileSystem& file_system)
    : fs_(file_system), log_(core::module_logger("tarvine_cloud::cache")), root_(std::move(root)), quota_(quota_bytes) {}

stdfs::path DownloadCache::root() const {
    std::shared_lock lock(root_mutex_);
    return root_;
}

DownloadCache::StateSnapshot DownloadCache::state() const {
    std::lock_guard lock(state_mutex_);
    return {active_, exclusive_, waiting_};
}

std::expected<DownloadLease, CloudError> DownloadCache::begin_operation(std::string_view key) {
    {
        std::unique_lock lock(state_mutex_);
        if (exclusive_) {
            ++waiting_;
            state_changed_.wait(lock, [&] { return !exclusive_; });
            --waiting_;
        }
        if (active_ == kMax) return fail(IoErrorKind::Other, kTooMany);
        ++active_;
    }
    auto path = resolve_key(key);
    if (!path) {
        end_operation();
        return std::unexpected(std::move(path.error()));
    }
    return DownloadLease(*this, std::move(*path));
}

void DownloadCache::end_operation() {
    std::lock_guard lock(state_mutex_);
    const std::uint64_t before = active_;
    if (active_ > 0) --active_;
    if (before <= 1) state_changed_.notify_all();
}

std::expected<ExclusiveMaintenance, CloudError> DownloadCache::begin_exclusive(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_mutex_);
    const auto free = [&] { return !exclusive_ && active_ == 0; };
    if (!free()) {
        ++waiting_;
        const bool got = state_changed_.wait_until(lock, deadline, free);
        --waiting_;
        if (!got) return fail(IoErrorKind::TimedOut, kInUse);
    }
    exclusive_ = true;
    return ExclusiveMaintenance(*this);
}

void DownloadCache::end_exclusive() {
    std::lock_guard lock(state_mutex_);
    exclusive_ = false;
    state_changed_.notify_all();
}

std::expected<stdfs::path, CloudError> DownloadCache::resolve_key(std::string_view key) const {
    auto components = validate_download_key(key);
    if (!components) return std::unexpected(std::move(components.error()));
    std::shared_lock lock(root_mutex_);
    if (!root_.is_absolute()) return fail(IoErrorKind::InvalidInput, kBadRoot);
    auto root_stat = fs_.lstat(root_);
    if (!root_stat) {
        if (root_stat.error().kind != IoErrorKind::NotFound) return fail(root_stat.error());
        if (auto made = fs_.create_dir_all(root_); !made) return fail(made.error());
        root_stat = fs_.lstat(root_);
        if (!root_stat) return fail(root_stat.error());
    }
    if (!root_stat->is_real_dir()) return fail(IoErrorKind::InvalidInput, kBadRoot);

    stdfs::path at = root_;
    for (std::size_t i = 0; i + 1 < components->size(); ++i) {
        at /= (*components)[i];
        auto st = fs_.lstat(at);
        if (!st) {
            if (st.error().kind != IoErrorKind::NotFound) return fail(st.error());
            // One level at a time: a recursive create would go through a
            // link planted between the checks.
            auto made = fs_.create_dir(at, 0777);
            if (!made && made.error().kind != IoErrorKind::AlreadyExists) return fail(made.error());
            st = fs_.lstat(at);
            if (!st) return fail(st.error());
        }
        if (!st->is_real_dir()) return fail(IoErrorKind::InvalidInput, kUnsafeEntry);
    }
    at /= components->back();
    const auto target = fs_.lstat(at);
    if (target) {
        if (!target->is_regular()) return fail(IoErrorKind::InvalidInput, kUnsafeEntry);
    } else if (target.error().kind != IoErrorKind::NotFound) {
        return fail(target.error());
    }
    return at;
}

std::optional<stdfs::path> DownloadCache::cached_path(std::string_view key) const {
    const auto components = validate_download_key(key);
    if (!components) return std::nullopt;
    std::shared_lock lock(root_mutex_);
    if (!root_.is_absolute()) return std::nullopt;
    stdfs::path at = root_;
    const auto root_stat = fs_.lstat(at);
    if (!root_stat || !root_stat->is_real_dir()) return std::nullopt;
    for (std::size_t i = 0; i + 1 < components->size(); ++i) {
        at /= (*components)[i];
        const auto st = fs_.lstat(at);
        if (!st || !st->is_real_dir()) return std::nullopt;
    }
    at /= components->back();
    const auto st = fs_.lstat(at);
    if (!st || !st->is_regular()) return std::nullopt;
    // Reuse makes the file the newest for eviction; a file whose time cannot
    // be set is still there to be used.
    (void)fs_.touch_modified(at);
    return at;
}

std::expected<void, CloudError> DownloadCache::protect_file(const stdfs::path& path) {
    const auto unsafe = [] { return fail(IoErrorKind::InvalidInput, kUnsafeEntry); };
    std::shared_lock lock(root_mutex_);
    if (!root_.is_absolute() || !path.is_absolute()) return unsafe();
    const std::string root_text = normal_path(root_);
    const std::string path_text = normal_path(path);
    const auto root_pieces = path_pieces(root_text);
    const auto pieces = path_pieces(path_text);
    if (pieces.size() <= root_pieces.size() || !std::equal(root_pieces.begin(), root_pieces.end(), pieces.begin())) {
        return unsafe();
    }
    for (std::size_t i = root_pieces.size(); i < pieces.size(); ++i) {
        if (pieces[i] == "..") return unsafe();
    }
    // A file not written yet is protected all the same: the download that
    // protects it names it before the bytes arrive.
    if (const auto st = fs_.lstat(path_text); st && (st->is_real_dir() || st->is_link())) return unsafe();
    std::unique_lock set_lock(protected_mutex_);
    protected_.insert(path_text);
    return {};
}

std::unordered_set<std::string> DownloadCache::protected_copy() const {
    std::shared_lock lock(protected_mutex_);
    return protected_;
}

void DownloadCache::enforce_quota(std::chrono::milliseconds wait) {
    if (is_maintenance_blocked()) {
        log_->debug("download cache eviction blocked pending project inventory");
        return;
    }
    auto exclusive = begin_exclusive(wait);
    if (!exclusive) {
        log_->debug("download cache eviction skipped while files remain in use");
        return;
    }
    if (is_maintenance_blocked()) return;
    const std::uint64_t quota = quota_.load();
    std::shared_lock root_lock(root_mutex_);
    const auto kept = protected_copy();
    // Scanned from the normal form of the root so that every path found is
    // already in the form protected paths are kept in.
    DownloadTree tree = scan_download_tree(fs_, stdfs::path(normal_path(root_)));

    std::vector<EvictionCandidate> candidates;
    candidates.reserve(tree.files.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < tree.files.size(); ++i) {
        const std::string& file = tree.files[i];
        if (!kept.empty() && kept.contains(file)) continue;
        // A link counts with its own size and goes as a link.
        const auto st = fs_.lstat(file);
        if (!st) continue;
        total = saturating_add(total, st->size);
        candidates.push_back({st->modified, st->size, i});
    }
    if (total <= quota) return;
    // Oldest first, equal times in scan order (a plain sort on both keys
    // needs no buffer the size of the list, as a stable sort would).
    std::ranges::sort(candidates, [](const EvictionCandidate& a, const EvictionCandidate& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.file < b.file;
    });
    for (const EvictionCandidate& c : candidates) {
        if (total <= quota) break;
        const std::string& file = tree.files[c.file];
        if (!fs_.remove_file(file)) continue;
        log_->debug("cache evicted {}", file);
        total = c.size > total ? 0 : total - c.size;
    }
}

std::expected<DownloadClearReport, CloudError> DownloadCache::clear(std::chrono::milliseconds wait) {
    if (is_maintenance_blocked()) return fail(IoErrorKind::PermissionDenied, kBlocked);
    auto exclusive = begin_exclusive(wait);
    if (!exclusive) return std::unexpected(std::move(exclusive.error()));
    if (is_maintenance_blocked()) return fail(IoErrorKind::PermissionDenied, kBlocked);

    std::shared_lock root_lock(root_mutex_);
    if (!root_.is_absolute()) return fail(IoErrorKind::InvalidInput, kBadRoot);
    const auto root_stat = fs_.lstat(root_);
    if (!root_stat) {
        if (root_stat.error().kind == IoErrorKind::NotFound) return DownloadClearReport{};
        return fail(root_stat.error());
    }
    if (!root_stat->is_real_dir()) return fail(IoErrorKind::InvalidInput, kBadRoot);
    if (auto listed = fs_.read_dir(root_, [](std::string_view, fs::EntryType) { return false; }); !listed) {
        return fail(listed.error());
    }

    const auto kept = protected_copy();
    DownloadTree tree = scan_download_tree(fs_, stdfs::path(normal_path(root_)));
    DownloadClearReport report;
    for (const std::string& file : tree.files) {
        if (kept.contains(file)) {
            report.kept_protected = saturating_add(report.kept_protected, 1);
            continue;
        }
        const auto st = fs_.lstat(file);
        if (!st) return fail(st.error());
        if (auto removed = fs_.remove_file(file); !removed) return fail(removed.error());
        report.removed_bytes = saturating_add(report.removed_bytes, st->size);
        report.removed_files = saturating_add(report.removed_files, 1);
    }
    // Deepest first, so a folder is empty by the time its turn comes unless
    // it holds something protected.
    const auto depth = [](const std::string& p) { return std::ranges::count(p, '/'); };
    std::ranges::stable_sort(tree.folders, std::ranges::greater{}, depth);
    for (const std::string& folder : tree.folders) {
        auto removed = fs_.remove_dir(folder);
        if (!removed && removed.error().kind != IoErrorKind::NotFound &&
            removed.error().kind != IoErrorKind::DirectoryNotEmpty) {
            return fail(removed.error());
        }
    }
    return report;
}

}  // namespace tarvine::cloud
