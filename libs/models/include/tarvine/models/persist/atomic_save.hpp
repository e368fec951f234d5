#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/models/persist/io_error.hpp"
#include "tarvine/models/persist/json_writer.hpp"

namespace tarvine::models::persist {

using fs::FileSystem;
using fs::system_file_system;

// Puts `bytes` at `destination` with the program's atomic replace: the
// destination holds either the whole old file or the whole new one, through
// a fresh ".tarvine-project-tmp-<pid>-<n>" sibling and, should the plain
// rename fail, a ".tarvine-project-backup-<pid>-<n>" rollback directory.
// Refuses symbolic links and anything but a regular file at the destination.
// Every failure says what was attempted, what went wrong and what was left
// on disk.
[[nodiscard]] std::expected<void, IoError> atomic_write_project(const FileSystem& fs,
                                                                const std::filesystem::path& destination,
                                                                std::string_view bytes);
[[nodiscard]] std::expected<void, IoError> atomic_write_project(const std::filesystem::path& destination,
                                                                std::string_view bytes);

// The next sibling name for `role` ("tmp", "backup") in the destination's
// directory ("." for a bare file name).
[[nodiscard]] std::expected<std::filesystem::path, IoError> split_destination(
    const FileSystem& fs, const std::filesystem::path& destination, std::string_view role);

// Finishes a document written into `writer` and saves it atomically. A
// writing failure (a path or text that is not UTF-8, a non-finite number) is
// returned before anything on disk is touched.
[[nodiscard]] std::expected<void, IoError> save_document(const FileSystem& fs,
                                                         const std::filesystem::path& destination,
                                                         JsonWriter&& writer);
[[nodiscard]] std::expected<void, IoError> save_document(const std::filesystem::path& destination,
                                                         JsonWriter&& writer);

}  // namespace tarvine::models::persist
