#include "tarvine/fs/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace tarvine::fs {

namespace {

std::unexpected<IoError> os_failure(int err = errno) { return std::unexpected(IoError::from_errno(err)); }

EntryStat to_entry_stat(const struct stat& st) {
    EntryStat out;
    out.mode = st.st_mode;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.modified = std::chrono::sys_time<std::chrono::nanoseconds>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    return out;
}

EntryType type_of_mode(mode_t mode) {
    if (S_ISLNK(mode)) return EntryType::Link;
    if (S_ISDIR(mode)) return EntryType::Directory;
    if (S_ISREG(mode)) return EntryType::Regular;
    return EntryType::Other;
}

// The entry type from readdir, falling back to a no-follow stat when the
// file system does not fill d_type. Empty when that stat fails.
std::optional<EntryType> entry_type(int dir_fd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_DIR: return EntryType::Directory;
        case DT_LNK: return EntryType::Link;
        case DT_REG: return EntryType::Regular;
        case DT_UNKNOWN: {
            struct stat st {};
            if (fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
            return type_of_mode(st.st_mode);
        }
        default: return EntryType::Other;
    }
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_dot_name(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

constexpr int kDirNoFollow = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const DirId&) const = default;
};

std::optional<DirId> id_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return DirId{st.st_dev, st.st_ino};
}

// Unlinks every entry of `dir` that is not a directory and names the first
// directory found, if any. A fresh open of "." gives the listing its own
// offset, so each pass starts at the beginning.
std::expected<std::optional<std::string>, IoError> clear_files(int dir) {
    UniqueFd listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) return os_failure();
    DirHandle d(::fdopendir(listing.get()));
    if (!d) return os_failure();
    listing.release();
    errno = 0;
    while (const dirent* e = ::readdir(d.get())) {
        if (is_dot_name(e->d_name)) continue;
        // unlink never follows a link and refuses a directory, so no type
        // check can be raced here.
        if (::unlinkat(dir, e->d_name, 0) == 0 || errno == ENOENT) {
            errno = 0;
            continue;
        }
        if (errno == EISDIR || errno == EPERM) return std::optional<std::string>(e->d_name);
        return os_failure();
    }
    if (errno != 0) return os_failure();
    return std::optional<std::string>();
}

}  // namespace

bool EntryStat::is_link() const { return S_ISLNK(mode); }
bool EntryStat::is_real_dir() const { return S_ISDIR(mode); }
bool EntryStat::is_regular() const { return S_ISREG(mode); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::expected<EntryStat, IoError> PosixFileSystem::lstat(const std::filesystem::path& p) const {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return os_failure();
    return to_entry_stat(st);
}

std::expected<EntryStat, IoError> PosixFileSystem::fstat(int fd) const {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return os_failure();
    return to_entry_stat(st);
}

std::expected<std::filesystem::path, IoError> PosixFileSystem::canonicalize(const std::filesystem::path& p) const {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
    if (!resolved) return os_failure();
    return std::filesystem::path(resolved.get());
}

std::expected<void, IoError> PosixFileSystem::create_dir(const std::filesystem::path& p, std::uint32_t mode) const {
    if (::mkdir(p.c_str(), static_cast<mode_t>(mode)) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::create_dir_all(const std::filesystem::path& p) const {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) return os_failure(ec.value());
    return {};
}

std::expected<void, IoError> PosixFileSystem::remove_dir(const std::filesystem::path& p) const {
    if (::rmdir(p.c_str()) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::remove_file(const std::filesystem::path& p) const {
    if (::unlink(p.c_str()) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::rename(const std::filesystem::path& from,
                                                     const std::filesystem::path& to) const {
    if (::rename(from.c_str(), to.c_str()) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::rename_noreplace(const std::filesystem::path& from,
                                                               const std::filesystem::path& to) const {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return os_failure(err);
    // File systems without RENAME_NOREPLACE: check, then rename. Only a
    // racing creation of `to` in between can still be replaced.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return os_failure(EEXIST);
    if (errno != ENOENT) return os_failure();
    return rename(from, to);
}

std::expected<UniqueFd, IoError> PosixFileSystem::create_exclusive(const std::filesystem::path& p) const {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return os_failure();
    return UniqueFd(fd);
}

std::expected<UniqueFd, IoError> PosixFileSystem::open_read(const std::filesystem::path& p) const {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return os_failure();
    return UniqueFd(fd);
}

std::expected<std::size_t, IoError> PosixFileSystem::read(int fd, std::span<std::byte> buf) const {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) return os_failure();
    return static_cast<std::size_t>(n);
}

std::expected<std::size_t, IoError> PosixFileSystem::write(int fd, std::span<const std::byte> buf) const {
    const ssize_t n = ::write(fd, buf.data(), buf.size());
    if (n < 0) return os_failure();
    return static_cast<std::size_t>(n);
}

std::expected<void, IoError> PosixFileSystem::set_permissions(int fd, std::uint32_t permissions) const {
    if (::fchmod(fd, static_cast<mode_t>(permissions)) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::touch_modified(const std::filesystem::path& p) const {
    // Opened for writing, as a write would: a file we may not change keeps
    // its time. O_NONBLOCK keeps a FIFO put there from holding the open.
    UniqueFd fd(::open(p.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return os_failure();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return os_failure();
    if (!S_ISREG(st.st_mode)) return std::unexpected(IoError{IoErrorKind::InvalidInput, std::string(kNotRegularFile)});
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (::futimens(fd.get(), times) != 0) return os_failure();
    return {};
}

std::expected<bool, IoError> PosixFileSystem::try_lock(int fd) const {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) return os_failure();
    }
    return true;
}

std::expected<void, IoError> PosixFileSystem::sync(int fd) const {
    if (::fsync(fd) != 0) return os_failure();
    return {};
}

std::expected<EntryStat, IoError> PosixFileSystem::stat(const std::filesystem::path& p) const {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return os_failure();
    return to_entry_stat(st);
}

std::expected<void, IoError> PosixFileSystem::sync_file_system(const std::filesystem::path& p) const {
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return os_failure();
    if (::syncfs(fd.get()) != 0) return os_failure();
    return {};
}

std::expected<std::string, IoError> PosixFileSystem::read_link(const std::filesystem::path& p) const {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0) return os_failure();
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        // Possibly cut: try again with room to spare.
        target.resize(target.size() * 2);
    }
}

std::expected<void, IoError> PosixFileSystem::create_symlink(const std::string& target,
                                                             const std::filesystem::path& at) const {
    if (::symlink(target.c_str(), at.c_str()) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::sync_dir(const std::filesystem::path& dir) const {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return os_failure();
    // Some file systems cannot sync a directory and say EINVAL; there is
    // nothing more to make durable there.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::read_dir(
    const std::filesystem::path& dir,
    const std::function<bool(std::string_view name, EntryType type)>& visit) const {
    UniqueFd opened(::open(dir.c_str(), kDirNoFollow));
    if (!opened.valid()) return os_failure();
    DirHandle handle(::fdopendir(opened.get()));
    if (!handle) return os_failure();
    opened.release();
    const int fd = dirfd(handle.get());
    // A listing cut short by a failing readdir is an error: a copy that
    // trusted it would leave entries behind before its source is removed.
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr) {
            if (errno != 0) return os_failure();
            return {};
        }
        if (is_dot_name(entry->d_name)) continue;
        const auto type = entry_type(fd, *entry);
        if (!type) continue;
        if (!visit(entry->d_name, *type)) return {};
    }
}

std::expected<void, IoError> PosixFileSystem::remove_tree(const std::filesystem::path& dir) const {
    const std::string name(dir.filename().native());
    const std::filesystem::path up = dir.parent_path().empty() ? "." : dir.parent_path();
    UniqueFd parent_fd(::open(up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.valid()) return os_failure();
    // Only a directory is this call's to remove; a missing one is an error
    // here, as its callers have just seen it.
    UniqueFd probe(::openat(parent_fd.get(), name.c_str(), kDirNoFollow));
    if (!probe.valid()) return os_failure();
    probe.reset();
    return remove_tree_at(parent_fd.get(), name);
}

const FileSystem& system_file_system() {
    static const PosixFileSystem fs;
    return fs;
}

std::expected<void, IoError> write_all(const FileSystem& fs, int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        auto n = fs.write(fd, bytes);
        if (!n) {
            if (n.error().kind == IoErrorKind::Interrupted) continue;
            return std::unexpected(n.error());
        }
        if (*n == 0) return std::unexpected(IoError{IoErrorKind::WriteZero, "failed to write whole buffer"});
        bytes = bytes.subspan(*n);
    }
    return {};
}

namespace {

struct OpenedFile {
    UniqueFd fd;
    EntryStat stat;
};

std::expected<OpenedFile, IoError> open_regular_file(const FileSystem& fs, const std::filesystem::path& p) {
    const IoError not_regular{IoErrorKind::InvalidInput, std::string(kNotRegularFile)};
    auto file = fs.open_read(p);
    if (!file) {
        // O_NOFOLLOW says ELOOP for a link at the name, and a socket cannot
        // be opened at all (ENXIO): say what the entry is instead.
        if (file.error().kind != IoErrorKind::NotFound) {
            auto st = fs.lstat(p);
            if (st && !st->is_regular()) return std::unexpected(not_regular);
        }
        return std::unexpected(file.error());
    }
    auto st = fs.fstat(file->get());
    if (!st) return std::unexpected(st.error());
    if (!st->is_regular()) return std::unexpected(not_regular);
    return OpenedFile{std::move(*file), *st};
}

}  // namespace

bool is_not_regular_file(const IoError& e) {
    return e.kind == IoErrorKind::InvalidInput && e.message == kNotRegularFile;
}

std::expected<UniqueFd, IoError> open_regular(const FileSystem& fs, const std::filesystem::path& p) {
    auto opened = open_regular_file(fs, p);
    if (!opened) return std::unexpected(opened.error());
    return std::move(opened->fd);
}

std::expected<std::string, IoError> read_regular_file(const FileSystem& fs, const std::filesystem::path& p,
                                                      std::size_t cap) {
    const auto too_large = [cap] {
        return std::unexpected(IoError{IoErrorKind::InvalidData, fmt::format("file is larger than {} bytes", cap)});
    };
    auto opened = open_regular_file(fs, p);
    if (!opened) return std::unexpected(opened.error());
    if (opened->stat.size > cap) return too_large();
    const int fd = opened->fd.get();
    std::string text;
    text.reserve(static_cast<std::size_t>(opened->stat.size));
    std::array<std::byte, 64 * 1024> buf;
    for (;;) {
        // One byte past the cap is enough to know the file grew beyond it.
        const std::size_t room = cap - text.size() + 1;
        auto n = fs.read(fd, std::span(buf).first(std::min(buf.size(), room)));
        if (!n) {
            if (n.error().kind == IoErrorKind::Interrupted) continue;
            return std::unexpected(n.error());
        }
        if (*n == 0) return text;
        text.append(reinterpret_cast<const char*>(buf.data()), *n);
        if (text.size() > cap) return too_large();
    }
}

std::expected<void, IoError> remove_tree_at(int parent_fd, const std::string& name) {
    UniqueFd cur(::openat(parent_fd, name.c_str(), kDirNoFollow));
    if (!cur.valid()) {
        if (errno == ENOENT) return {};
        if (errno != ENOTDIR && errno != ELOOP) return os_failure();
        // A file or a link: removed as it is.
        if (::unlinkat(parent_fd, name.c_str(), 0) != 0 && errno != ENOENT) return os_failure();
        return {};
    }
    // The identity of every directory on the way down and the names below
    // the top one; only the current directory is held open.
    const auto top = id_of(cur.get());
    if (!top) return os_failure();
    std::vector<DirId> ids{*top};
    std::vector<std::string> below;
    for (;;) {
        auto subdir = clear_files(cur.get());
        if (!subdir) return std::unexpected(subdir.error());
        if (*subdir) {
            UniqueFd child(::openat(cur.get(), (*subdir)->c_str(), kDirNoFollow));
            if (!child.valid()) {
                // Gone since the listing: list again.
                if (errno == ENOENT) continue;
                // EPERM from unlinkat was about a file after all (an
                // immutable one, or a sticky directory not ours).
                if (errno == ENOTDIR || errno == ELOOP) return os_failure(EPERM);
                return os_failure();
            }
            const auto id = id_of(child.get());
            if (!id) return os_failure();
            ids.push_back(*id);
            below.push_back(std::move(**subdir));
            cur = std::move(child);
            continue;
        }
        if (below.empty()) {
            cur.reset();
            if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return os_failure();
            return {};
        }
        UniqueFd up(::openat(cur.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up.valid()) return os_failure();
        ids.pop_back();
        if (id_of(up.get()) != std::optional<DirId>(ids.back())) {
            return std::unexpected(IoError{IoErrorKind::Other, "a folder was moved while it was being removed"});
        }
        cur = std::move(up);
        if (::unlinkat(cur.get(), below.back().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            return os_failure();
        }
        below.pop_back();
    }
}

}  // namespace tarvine::fs
