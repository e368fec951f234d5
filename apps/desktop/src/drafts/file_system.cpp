#include "drafts/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tarvine::desktop::drafts {

namespace {

std::unexpected<IoError> os_failure(int err = errno) { return std::unexpected(IoError::from_errno(err)); }

EntryStat to_entry_stat(const struct stat& st) {
    EntryStat out;
    out.mode = st.st_mode;
    out.size = static_cast<std::uint64_t>(st.st_size);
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

// Empties the directory open as `dir_fd` (which this call takes over), never
// following a link: links and files are unlinked, directories are opened
// with O_NOFOLLOW relative to their parent and emptied first.
int remove_contents(int dir_fd) {
    DirHandle dir(fdopendir(dir_fd));
    if (!dir) {
        const int err = errno;
        close(dir_fd);
        return err;
    }
    std::vector<std::pair<std::string, bool>> entries;
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (is_dot_name(entry->d_name)) continue;
        const auto type = entry_type(dirfd(dir.get()), *entry);
        entries.emplace_back(entry->d_name, type == EntryType::Directory);
        errno = 0;
    }
    if (errno != 0) return errno;
    const int fd = dirfd(dir.get());
    for (const auto& [name, is_dir] : entries) {
        if (is_dir) {
            const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                if (const int err = remove_contents(child); err != 0) return err;
                if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
                continue;
            }
            // Replaced by something that is not a directory since the
            // listing: remove that as it is.
            if (errno != ENOTDIR && errno != ELOOP) {
                if (errno == ENOENT) continue;
                return errno;
            }
        }
        if (unlinkat(fd, name.c_str(), 0) != 0) {
            if (errno == ENOENT) continue;
            if (errno == EISDIR) {
                // A directory appeared under that name after the listing.
                const int child =
                    openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0) return errno;
                if (const int err = remove_contents(child); err != 0) return err;
                if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return errno;
                continue;
            }
            return errno;
        }
    }
    return 0;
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

std::expected<std::filesystem::path, IoError> PosixFileSystem::canonicalize(
    const std::filesystem::path& p) const {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
    if (!resolved) return os_failure();
    return std::filesystem::path(resolved.get());
}

std::expected<void, IoError> PosixFileSystem::create_dir(const std::filesystem::path& p) const {
    if (::mkdir(p.c_str(), 0777) != 0) return os_failure();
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

std::expected<void, IoError> PosixFileSystem::sync(int fd) const {
    if (::fsync(fd) != 0) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::sync_dir(const std::filesystem::path& dir) const {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return os_failure();
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return os_failure();
    return {};
}

std::expected<void, IoError> PosixFileSystem::read_dir(
    const std::filesystem::path& dir,
    const std::function<bool(std::string_view name, EntryType type)>& visit) const {
    DirHandle handle(::opendir(dir.c_str()));
    if (!handle) return os_failure();
    const int fd = dirfd(handle.get());
    // A failing readdir ends the listing; what was read so far stands.
    while (const dirent* entry = ::readdir(handle.get())) {
        if (is_dot_name(entry->d_name)) continue;
        const auto type = entry_type(fd, *entry);
        if (!type) continue;
        if (!visit(entry->d_name, *type)) break;
    }
    return {};
}

std::expected<void, IoError> PosixFileSystem::remove_tree(const std::filesystem::path& dir) const {
    const std::string name(dir.filename().native());
    const std::filesystem::path up = dir.parent_path().empty() ? "." : dir.parent_path();
    UniqueFd parent_fd(::open(up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.valid()) return os_failure();
    const int fd = ::openat(parent_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return os_failure();
    if (const int err = remove_contents(fd); err != 0) return os_failure(err);
    if (::unlinkat(parent_fd.get(), name.c_str(), AT_REMOVEDIR) != 0) return os_failure();
    return {};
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

}  // namespace tarvine::desktop::drafts
