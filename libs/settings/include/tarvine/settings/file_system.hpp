#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvine::settings {

// The file-system steps of reading and saving the settings file, behind one
// interface so that tests can make any single step fail. Failures are errno
// values; the callers turn them into their own messages.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual long process_id() = 0;

    // The whole file, following links. ENOENT when it does not exist; a
    // directory or another non-regular file is refused (EISDIR, EINVAL)
    // without blocking.
    virtual std::expected<std::string, int> read_file(const std::filesystem::path& path) = 0;

    // Creates `dir` and its missing ancestors, each private to the user.
    virtual std::expected<void, int> create_directories(const std::filesystem::path& dir) = 0;

    // The permission bits of the file, following links; nothing when absent.
    virtual std::expected<std::optional<mode_t>, int> mode_of(const std::filesystem::path& path) = 0;

    // Where the symbolic link at `path` points (as stored); nothing when
    // `path` is not a link or does not exist.
    virtual std::expected<std::optional<std::filesystem::path>, int> link_target(
        const std::filesystem::path& path) = 0;

    // Creates a new file for writing with `mode`; EEXIST when the name is
    // taken. Gives the open descriptor.
    virtual std::expected<int, int> create_new(const std::filesystem::path& path, mode_t mode) = 0;
    virtual std::expected<void, int> write_all(int fd, std::string_view data) = 0;
    virtual std::expected<void, int> set_mode(int fd, mode_t mode) = 0;
    virtual std::expected<void, int> sync(int fd) = 0;
    virtual std::expected<void, int> close(int fd) = 0;

    // Replaces `to` when it exists.
    virtual std::expected<void, int> rename(const std::filesystem::path& from,
                                            const std::filesystem::path& to) = 0;
    // Fails with EEXIST when `to` exists; EINVAL where the file system cannot
    // rename without replacing.
    virtual std::expected<void, int> rename_no_replace(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) = 0;
    // Whether something is at `path`, without following a link there.
    virtual std::expected<bool, int> exists_no_follow(const std::filesystem::path& path) = 0;
    virtual std::expected<void, int> remove(const std::filesystem::path& path) = 0;
    // Makes a rename in `dir` durable; best effort.
    virtual void sync_directory(const std::filesystem::path& dir) = 0;
};

// The real thing, on POSIX calls. Tests derive from it to fail single steps.
class PosixFileSystem : public FileSystem {
public:
    long process_id() override;
    std::expected<std::string, int> read_file(const std::filesystem::path& path) override;
    std::expected<void, int> create_directories(const std::filesystem::path& dir) override;
    std::expected<std::optional<mode_t>, int> mode_of(const std::filesystem::path& path) override;
    std::expected<std::optional<std::filesystem::path>, int> link_target(
        const std::filesystem::path& path) override;
    std::expected<int, int> create_new(const std::filesystem::path& path, mode_t mode) override;
    std::expected<void, int> write_all(int fd, std::string_view data) override;
    std::expected<void, int> set_mode(int fd, mode_t mode) override;
    std::expected<void, int> sync(int fd) override;
    std::expected<void, int> close(int fd) override;
    std::expected<void, int> rename(const std::filesystem::path& from,
                                    const std::filesystem::path& to) override;
    std::expected<void, int> rename_no_replace(const std::filesystem::path& from,
                                               const std::filesystem::path& to) override;
    std::expected<bool, int> exists_no_follow(const std::filesystem::path& path) override;
    std::expected<void, int> remove(const std::filesystem::path& path) override;
    void sync_directory(const std::filesystem::path& dir) override;
};

// The system's text for an errno value ("No such file or directory").
std::string error_text(int err);

}  // namespace tarvine::settings
