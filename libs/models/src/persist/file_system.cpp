#include "tarvine/models/persist/file_system.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvine::models::persist {

namespace {

std::unexpected<IoError> last_error() { return std::unexpected(IoError::from_errno(errno)); }

class PosixFileSystem final : public FileSystem {
public:
    std::expected<FileStatus, IoError> symlink_status(const std::filesystem::path& p) override {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            return last_error();
        }
        FileStatus out;
        out.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
        if (S_ISLNK(st.st_mode)) {
            out.type = FileStatus::Type::Symlink;
        } else if (S_ISREG(st.st_mode)) {
            out.type = FileStatus::Type::Regular;
        } else if (S_ISDIR(st.st_mode)) {
            out.type = FileStatus::Type::Directory;
        }
        return out;
    }

    std::expected<int, IoError> create_new_file(const std::filesystem::path& p) override {
        const int fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            return last_error();
        }
        return fd;
    }

    std::expected<std::size_t, IoError> write(int fd, std::span<const char> bytes) override {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            return last_error();
        }
        return static_cast<std::size_t>(n);
    }

    std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) override {
        if (::fchmod(fd, static_cast<mode_t>(permissions)) != 0) {
            return last_error();
        }
        return {};
    }

    std::expected<void, IoError> sync(int fd) override {
        if (::fsync(fd) != 0) {
            return last_error();
        }
        return {};
    }

    // On Linux the descriptor is released even when close reports an error,
    // and the data has already been flushed by sync.
    void close(int fd) override { ::close(fd); }

    std::expected<void, IoError> rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            return last_error();
        }
        return {};
    }

    std::expected<void, IoError> create_directory(const std::filesystem::path& p) override {
        // Only the process's user needs the backup of the old project.
        if (::mkdir(p.c_str(), 0700) != 0) {
            return last_error();
        }
        return {};
    }

    std::expected<void, IoError> remove_file(const std::filesystem::path& p) override {
        if (::unlink(p.c_str()) != 0) {
            return last_error();
        }
        return {};
    }

    std::expected<void, IoError> remove_directory(const std::filesystem::path& p) override {
        if (::rmdir(p.c_str()) != 0) {
            return last_error();
        }
        return {};
    }

    std::expected<void, IoError> sync_directory(const std::filesystem::path& p) override {
        const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return last_error();
        }
        const int rc = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) {
            return std::unexpected(IoError::from_errno(err));
        }
        return {};
    }

    std::uint32_t process_id() override { return static_cast<std::uint32_t>(::getpid()); }
};

}  // namespace

FileSystem& system_file_system() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace tarvine::models::persist
