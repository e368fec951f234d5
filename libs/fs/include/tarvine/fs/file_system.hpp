#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tarvine/fs/io_error.hpp"

namespace tarvine::fs {

// What an entry is, seen without following it.
struct EntryStat {
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::chrono::sys_time<std::chrono::nanoseconds> modified{};
    // The file system the entry lives on: a folder on another device than
    // its parent is the root of a mounted volume.
    dev_t device = 0;
    ino_t inode = 0;

    [[nodiscard]] bool is_link() const;
    // A directory that is not a link.
    [[nodiscard]] bool is_real_dir() const;
    // A regular file; FIFOs, sockets and devices are not.
    [[nodiscard]] bool is_regular() const;
    // The permission bits (07777).
    [[nodiscard]] std::uint32_t permissions() const { return static_cast<std::uint32_t>(mode & 07777); }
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
    // Closes now. On Linux the descriptor is gone even when close reports an
    // error, and whoever cares about the data has synced it before.
    void reset();

private:
    int fd_ = -1;
};

// Every path-level file-system call the program makes. The real calls are
// `system_file_system()`; tests derive from `PosixFileSystem` to make single
// calls fail and drive the rollback and fall-back branches.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::expected<EntryStat, IoError> lstat(const std::filesystem::path& p) const = 0;
    virtual std::expected<EntryStat, IoError> fstat(int fd) const = 0;
    // Following links, for the one place that must see what a link reaches.
    virtual std::expected<EntryStat, IoError> stat(const std::filesystem::path& p) const = 0;
    // The path with every link and "."/".." resolved.
    virtual std::expected<std::filesystem::path, IoError> canonicalize(const std::filesystem::path& p) const = 0;
    // One new directory with `mode` (before the umask); AlreadyExists when
    // the name is taken.
    virtual std::expected<void, IoError> create_dir(const std::filesystem::path& p, std::uint32_t mode) const = 0;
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
    // included, fails with AlreadyExists. The descriptor closes on exec.
    virtual std::expected<UniqueFd, IoError> create_exclusive(const std::filesystem::path& p) const = 0;
    // Opens for reading without following a final link and without
    // blocking on a FIFO or a device.
    virtual std::expected<UniqueFd, IoError> open_read(const std::filesystem::path& p) const = 0;
    // Some of the bytes; Interrupted when a signal came first.
    virtual std::expected<std::size_t, IoError> read(int fd, std::span<std::byte> buf) const = 0;
    virtual std::expected<std::size_t, IoError> write(int fd, std::span<const std::byte> buf) const = 0;
    virtual std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) const = 0;
    // Sets the modified time of the existing regular file `p` to now, leaving
    // its access time alone. A link at `p` is not followed and nothing is
    // created; anything but a regular file is refused.
    virtual std::expected<void, IoError> touch_modified(const std::filesystem::path& p) const = 0;
    // Flushes the file's data and metadata to the device.
    virtual std::expected<void, IoError> sync(int fd) const = 0;
    // An advisory lock on the whole open file, not waited for: true when
    // taken, false when another open file description holds it. The kernel
    // drops it when the holder's last descriptor closes, also on a crash.
    virtual std::expected<bool, IoError> try_lock(int fd) const = 0;
    // Makes renames in the directory durable.
    virtual std::expected<void, IoError> sync_dir(const std::filesystem::path& dir) const = 0;
    // Flushes everything written to the file system that holds `p`.
    virtual std::expected<void, IoError> sync_file_system(const std::filesystem::path& p) const = 0;
    // The target text of the link `p`, not followed.
    virtual std::expected<std::string, IoError> read_link(const std::filesystem::path& p) const = 0;
    // A new link at `at` holding `target` as text; AlreadyExists when the
    // name is taken.
    virtual std::expected<void, IoError> create_symlink(const std::string& target,
                                                        const std::filesystem::path& at) const = 0;
    // Calls `visit` for every entry but "." and "..". A visitor returning
    // false stops the listing. A link at `dir` itself is not listed through
    // (ELOOP or ENOTDIR), and a failing readdir fails the listing.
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
    std::expected<EntryStat, IoError> stat(const std::filesystem::path& p) const override;
    std::expected<std::filesystem::path, IoError> canonicalize(const std::filesystem::path& p) const override;
    std::expected<void, IoError> create_dir(const std::filesystem::path& p, std::uint32_t mode) const override;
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
    std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) const override;
    std::expected<void, IoError> touch_modified(const std::filesystem::path& p) const override;
    std::expected<void, IoError> sync(int fd) const override;
    std::expected<bool, IoError> try_lock(int fd) const override;
    std::expected<void, IoError> sync_dir(const std::filesystem::path& dir) const override;
    std::expected<void, IoError> sync_file_system(const std::filesystem::path& p) const override;
    std::expected<std::string, IoError> read_link(const std::filesystem::path& p) const override;
    std::expected<void, IoError> create_symlink(const std::string& target,
                                                const std::filesystem::path& at) const override;
    std::expected<void, IoError> read_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name, EntryType type)>& visit) const override;
    std::expected<void, IoError> remove_tree(const std::filesystem::path& dir) const override;
};

[[nodiscard]] const FileSystem& system_file_system();

// Writes all of `bytes`, retrying interrupted writes; a write that accepts
// nothing is WriteZero ("failed to write whole buffer").
std::expected<void, IoError> write_all(const FileSystem& fs, int fd, std::span<const std::byte> bytes);

// The text of a refusal to read anything but a regular file.
inline constexpr std::string_view kNotRegularFile = "not a regular file";

// Whether `e` is that refusal.
[[nodiscard]] bool is_not_regular_file(const IoError& e);

// Opens a regular file for reading. A link at `p` (never followed), a FIFO,
// a socket or a device is refused with InvalidInput "not a regular file"
// before a byte is read, and the open itself never blocks.
std::expected<UniqueFd, IoError> open_regular(const FileSystem& fs, const std::filesystem::path& p);

// The whole of a regular file opened as `open_regular` does, refusing one
// that holds more than `cap` bytes with InvalidData "file is larger than
// {cap} bytes". The cap also holds for a file that grows while it is read.
std::expected<std::string, IoError> read_regular_file(const FileSystem& fs, const std::filesystem::path& p,
                                                      std::size_t cap);

// Removes the entry `name` of the directory open as `parent_fd` with all it
// holds, never following a link: a link or a file is unlinked as it is, a
// directory is emptied through descriptors opened relative to their parent.
// However deep the tree, only two descriptors are held; each step back up is
// checked to reach the very directory it came from, so a folder moved away
// in the middle is never emptied. Nothing there is success.
std::expected<void, IoError> remove_tree_at(int parent_fd, const std::string& name);

}  // namespace tarvine::fs
