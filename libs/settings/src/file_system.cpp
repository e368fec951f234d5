#include "tarvine/settings/file_system.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

namespace tarvine::settings {

namespace {

std::unexpected<int> last_error() { return std::unexpected(errno); }

// A settings file larger than this is not one we wrote or one a person wrote.
constexpr std::size_t max_settings_bytes = 16u << 20;

}  // namespace

std::string error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

long PosixFileSystem::process_id() { return static_cast<long>(::getpid()); }

std::expected<std::string, int> PosixFileSystem::read_file(const std::filesystem::path& path) {
    // O_NONBLOCK so that a FIFO in place of the file cannot hang start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return last_error();
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return last_error();
    if (S_ISDIR(st.st_mode)) return std::unexpected(EISDIR);
    if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
    if (static_cast<std::size_t>(st.st_size) > max_settings_bytes) return std::unexpected(EFBIG);
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > max_settings_bytes) return std::unexpected(EFBIG);
    }
    return text;
}

std::expected<void, int> PosixFileSystem::create_directories(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return std::unexpected(ENOTDIR);
            break;
        }
        if (errno != ENOENT) return last_error();
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return last_error();
    }
    return {};
}

std::expected<std::optional<mode_t>, int> PosixFileSystem::mode_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::expected<std::optional<mode_t>, int>(std::in_place, std::nullopt);
        return last_error();
    }
    return std::optional<mode_t>{st.st_mode & 07777};
}

std::expected<std::optional<std::filesystem::path>, int> PosixFileSystem::link_target(
    const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::optional<std::filesystem::path>{};
        return last_error();
    }
    if (!S_ISLNK(st.st_mode)) return std::optional<std::filesystem::path>{};
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return last_error();
        if (static_cast<std::size_t>(n) < buf.size()) {
            return std::optional<std::filesystem::path>{std::string(buf.data(), static_cast<std::size_t>(n))};
        }
        buf.resize(buf.size() * 2);
    }
}

std::expected<int, int> PosixFileSystem::create_new(const std::filesystem::path& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return last_error();
    return fd;
}

std::expected<void, int> PosixFileSystem::write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return std::unexpected(EIO);
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::expected<void, int> PosixFileSystem::set_mode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::sync(int fd) {
    if (::fsync(fd) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::close(int fd) {
    // The descriptor is gone whatever close answers; EINTR is not a failure.
    if (::close(fd) != 0 && errno != EINTR) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::rename(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::rename_no_replace(const std::filesystem::path& from,
                                                            const std::filesystem::path& to) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // Kernels without renameat2 answer ENOSYS: the same as a file system
        // that cannot do it.
        if (errno == ENOSYS) return std::unexpected(EINVAL);
        return last_error();
    }
    return {};
}

std::expected<bool, int> PosixFileSystem::exists_no_follow(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    return last_error();
}

std::expected<void, int> PosixFileSystem::remove(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
}

void PosixFileSystem::sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace tarvine::settings
