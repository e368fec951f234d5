#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "tarvine/models/persist/io_error.hpp"

namespace tarvine::models::persist {

// The status of a path itself, links not followed.
struct FileStatus {
    enum class Type : std::uint8_t { Regular, Symlink, Directory, Other };
    Type type = Type::Other;
    std::uint32_t permissions = 0;  // the mode's permission bits (07777)
};

// The file-system calls of the atomic save. The system's implementation is
// the only one a program uses; tests wrap it to make single calls fail.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // NotFound when nothing is there.
    virtual std::expected<FileStatus, IoError> symlink_status(const std::filesystem::path& p) = 0;
    // Creates a new file for writing; AlreadyExists when the name is taken.
    // Never follows a link at the name. The descriptor closes on exec.
    virtual std::expected<int, IoError> create_new_file(const std::filesystem::path& p) = 0;
    // Writes some of the bytes; Interrupted when a signal came first.
    virtual std::expected<std::size_t, IoError> write(int fd, std::span<const char> bytes) = 0;
    virtual std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) = 0;
    // Flushes the file's data and metadata to the device.
    virtual std::expected<void, IoError> sync(int fd) = 0;
    virtual void close(int fd) = 0;
    // Replaces an existing target atomically.
    virtual std::expected<void, IoError> rename(const std::filesystem::path& from,
                                                const std::filesystem::path& to) = 0;
    // AlreadyExists when the name is taken.
    virtual std::expected<void, IoError> create_directory(const std::filesystem::path& p) = 0;
    virtual std::expected<void, IoError> remove_file(const std::filesystem::path& p) = 0;
    virtual std::expected<void, IoError> remove_directory(const std::filesystem::path& p) = 0;
    // Makes a rename in the directory durable.
    virtual std::expected<void, IoError> sync_directory(const std::filesystem::path& p) = 0;
    virtual std::uint32_t process_id() = 0;
};

// The operating system's file system.
[[nodiscard]] FileSystem& system_file_system();

}  // namespace tarvine::models::persist
