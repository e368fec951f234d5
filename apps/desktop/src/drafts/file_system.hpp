#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "drafts/io_error.hpp"

namespace tarvine::desktop::drafts {

// What an entry is, seen without following it.
struct EntryStat {
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::chrono::sys_time<std::chrono::nanoseconds> modified{};

    [[nodiscard]] bool is_link() const;
    // A directory that is not a link.
    [[nodiscard]] bool is_real_dir() const;
    // A regular file; FIFOs, sockets and devices are not.
    [[nodiscard]] bool is_regular() const;
};

// The type a directory listing reports for an entry (resolved with a
// no-follow stat when the file system leaves it unknown).
enum class EntryType { Directory, Link, Regular, Other };

// An owned file descriptor, closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

private:
    int fd_ = -1;
};

// Every file-system call of the drafts code. The real implementation is
// `system_file_system()`; tests derive from `PosixFileSystem` to make single
// calls fail and drive the rollback and fall-back branches.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::expected<EntryStat, IoError> lstat(const std::filesystem::path& p) const = 0;
    virtual std::expected<EntryStat, IoError> fstat(int fd) const = 0;
    // The path with every link and "."/".." resolved.
    virtual std::expected<std::filesystem::path, IoError> canonicalize(
        const std::filesystem::path& p) const = 0;
    // One new directory; fails with AlreadyExists when the name is taken.
    virtual std::expected<void, IoError> create_dir(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, IoError> create_dir_all(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, IoError> remove_dir(const std::filesystem::path& p) const = 0;
    virtual std::expected<void, IoError> remove_file(const std::filesystem::path& p) const = 0;
    // Replaces `to` when it exists.
    virtual std::expected<void, IoError> rename(const std::filesystem::path& from,
                                                const std::filesystem::path& to) const = 0;
    // Fails with AlreadyExists rather than replacing `to`.
    virtual std::expected<void, IoError> rename_noreplace(const std::filesystem::path& from,
                                                          const std::filesystem::path& to) const = 0;
    // A new file for writing; an existing entry of that name, a link
    // included, fails with AlreadyExists.
    virtual std::expected<UniqueFd, IoError> create_exclusive(
        const std::filesystem::path& p) const = 0;
    // Opens for reading without following a final link and without
    // blocking on a FIFO or a device.
    virtual std::expected<UniqueFd, IoError> open_read(const std::filesystem::path& p) const = 0;
    virtual std::expected<std::size_t, IoError> read(int fd, std::span<std::byte> buf) const = 0;
    virtual std::expected<std::size_t, IoError> write(int fd,
                                                      std::span<const std::byte> buf) const = 0;
    virtual std::expected<void, IoError> sync(int fd) const = 0;
    virtual std::expected<void, IoError> sync_dir(const std::filesystem::path& dir) const = 0;
    // Calls `visit` for every entry but "." and "..". A visitor returning
    // false stops the listing.
    virtual std::expected<void, IoError> read_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name, EntryType type)>& visit) const = 0;
    // Removes `dir` and everything inside it through directory descriptors,
    // never following a link (links are removed as links).
    virtual std::expected<void, IoError> remove_tree(const std::filesystem::path& dir) const = 0;
};

// The real calls.
class PosixFileSystem : public FileSystem {
public:
    std::expected<EntryStat, IoError> lstat(const std::filesystem::path& p) const override;
    std::expected<EntryStat, IoError> fstat(int fd) const override;
    std::expected<std::filesystem::path, IoError> canonicalize(
        const std::filesystem::path& p) const override;
    std::expected<void, IoError> create_dir(const std::filesystem::path& p) const override;
    std::expected<void, IoError> create_dir_all(const std::filesystem::path& p) const override;
    std::expected<void, IoError> remove_dir(const std::filesystem::path& p) const override;
    std::expected<void, IoError> remove_file(const std::filesystem::path& p) const override;
    std::expected<void, IoError> rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) const override;
    std::expected<void, IoError> rename_noreplace(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) const override;
    std::expected<UniqueFd, IoError> create_exclusive(const std::filesystem::path& p) const override;
    std::expected<UniqueFd, IoError> open_read(const std::filesystem::path& p) const override;
    std::expected<std::size_t, IoError> read(int fd, std::span<std::byte> buf) const override;
    std::expected<std::size_t, IoError> write(int fd, std::span<const std::byte> buf) const override;
    std::expected<void, IoError> sync(int fd) const override;
    std::expected<void, IoError> sync_dir(const std::filesystem::path& dir) const override;
    std::expected<void, IoError> read_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name, EntryType type)>& visit) const override;
    std::expected<void, IoError> remove_tree(const std::filesystem::path& dir) const override;
};

const FileSystem& system_file_system();

// Writes all of `bytes`, retrying interrupted writes; a write that accepts
// nothing is WriteZero ("failed to write whole buffer").
std::expected<void, IoError> write_all(const FileSystem& fs, int fd, std::span<const std::byte> bytes);

}  // namespace tarvine::desktop::drafts
