#include "tarvine/storage/file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tarvine::storage {

namespace {

std::unexpected<int> last_error() { return std::unexpected(errno); }

EntryMeta to_meta(const struct stat& st) {
    return {st.st_mode, static_cast<std::uint64_t>(st.st_size), st.st_dev};
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }
    // Closes now so that a failing close (a delayed write error) is seen.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

bool EntryMeta::is_link() const { return S_ISLNK(mode); }
bool EntryMeta::is_dir() const { return S_ISDIR(mode); }
bool EntryMeta::is_regular() const { return S_ISREG(mode); }

std::expected<EntryMeta, int> PosixFileSystem::lstat(const std::filesystem::path& p) const {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return last_error();
    return to_meta(st);
}

std::expected<EntryMeta, int> PosixFileSystem::stat(const std::filesystem::path& p) const {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return last_error();
    return to_meta(st);
}

std::expected<std::filesystem::path, int> PosixFileSystem::canonicalize(
    const std::filesystem::path& p) const {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
    if (!resolved) return last_error();
    return std::filesystem::path(resolved.get());
}

std::expected<void, int> PosixFileSystem::create_dir(const std::filesystem::path& p) const {
    if (::mkdir(p.c_str(), 0777) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::create_dir_all(const std::filesystem::path& p) const {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) return std::unexpected(ec.value());
    return {};
}

std::expected<void, int> PosixFileSystem::remove_dir(const std::filesystem::path& p) const {
    if (::rmdir(p.c_str()) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::remove_file(const std::filesystem::path& p) const {
    if (::unlink(p.c_str()) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::rename(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) const {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::rename_noreplace(const std::filesystem::path& from,
                                                           const std::filesystem::path& to) const {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return last_error();
    }
    return {};
}

std::expected<void, ListError> PosixFileSystem::list_dir(
    const std::filesystem::path& dir,
    const std::function<bool(std::string_view name)>& visit) const {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(ListError{ListError::At::Open, errno});
    std::unique_ptr<DIR, DirCloser> d(::fdopendir(fd));
    if (!d) {
        const int err = errno;
        ::close(fd);
        return std::unexpected(ListError{ListError::At::Open, err});
    }
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d.get());
        if (e == nullptr) {
            if (errno != 0) return std::unexpected(ListError{ListError::At::Entry, errno});
            return {};
        }
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        if (!visit(name)) return {};
    }
}

std::expected<std::string, int> PosixFileSystem::read_link(const std::filesystem::path& p) const {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0) return last_error();
        if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

std::expected<void, int> PosixFileSystem::create_symlink(const std::string& target,
                                                         const std::filesystem::path& at) const {
    if (::symlink(target.c_str(), at.c_str()) != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::copy_file(const std::filesystem::path& from,
                                                    const std::filesystem::path& to,
                                                    mode_t mode) const {
    Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) return last_error();
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return last_error();
    // The name may have been swapped for a FIFO or a device since it was
    // inspected; reading one of those is not copying a cache file.
    if (!S_ISREG(st.st_mode)) return std::unexpected(EINVAL);
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) return last_error();
    std::vector<char> buf(1 << 17);
    for (;;) {
        const ssize_t n = ::read(in.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return last_error();
            }
            done += w;
        }
    }
    // Created private and opened up at the end, so the umask does not change
    // the mode the file had.
    if (::fchmod(out.get(), mode & 07777) != 0) return last_error();
    if (out.close() != 0) return last_error();
    return {};
}

std::expected<void, int> PosixFileSystem::sync_file_system(const std::filesystem::path& p) const {
    Fd fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return last_error();
    if (::syncfs(fd.get()) != 0) return last_error();
    return {};
}

const FileSystem& system_file_system() {
    static const PosixFileSystem fs;
    return fs;
}

}  // namespace tarvine::storage
