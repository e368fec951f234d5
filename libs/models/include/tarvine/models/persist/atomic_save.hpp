#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvine/models/persist/file_system.hpp"
#include "tarvine/models/persist/io_error.hpp"
#include "tarvine/models/persist/json_writer.hpp"

namespace tarvine::models::persist {

// Puts `bytes` at `destination` so that it holds either the whole old file or
// the whole new one. The bytes go to a fresh sibling
// ".tarvine-project-tmp-<pid>-<n>", are flushed, get the old file's
// permissions and are renamed over the destination. Should that rename fail
// while an old file exists, the old file is first moved into a sibling
// ".tarvine-project-backup-<pid>-<n>" directory and put back if the new file
// still cannot be installed. Refuses symbolic links and anything but a
// regular file at the destination. Every failure says what was attempted,
// what went wrong and what was left on disk.
[[nodiscard]] std::expected<void, IoError> atomic_write_project(FileSystem& fs,
                                                                const std::filesystem::path& destination,
                                                                std::string_view bytes);
[[nodiscard]] std::expected<void, IoError> atomic_write_project(const std::filesystem::path& destination,
                                                                std::string_view bytes);

// Nothing at the destination (none), or the permissions of the regular file
// there. A link or another kind of entry is refused.
[[nodiscard]] std::expected<std::optional<std::uint32_t>, IoError> inspect_destination(
    FileSystem& fs, const std::filesystem::path& destination);

// The next sibling name for `role` ("tmp", "backup") in the destination's
// directory ("." for a bare file name).
[[nodiscard]] std::expected<std::filesystem::path, IoError> split_destination(
    FileSystem& fs, const std::filesystem::path& destination, std::string_view role);

// Remove the temporary file / the empty backup directory on the way out of a
// failure; a removal that fails (but not for want of the entry) is added to
// the error's text, which keeps its kind.
[[nodiscard]] IoError cleanup_temporary(FileSystem& fs, const std::filesystem::path& temporary, IoError error);
[[nodiscard]] IoError cleanup_backup_dir(FileSystem& fs, const std::filesystem::path& backup, IoError error);

// Finishes a document written into `writer` and saves it atomically. A
// writing failure (a path or text that is not UTF-8, a non-finite number) is
// returned before anything on disk is touched.
[[nodiscard]] std::expected<void, IoError> save_document(FileSystem& fs,
                                                         const std::filesystem::path& destination,
                                                         JsonWriter&& writer);
[[nodiscard]] std::expected<void, IoError> save_document(const std::filesystem::path& destination,
                                                         JsonWriter&& writer);

}  // namespace tarvine::models::persist
