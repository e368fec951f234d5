#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/fs/io_error.hpp"

namespace tarvine::fs {

// Puts `bytes` at `destination` so that it holds either the whole old file or
// the whole new one. The bytes go to a fresh sibling
// ".tarvine-{noun}-tmp-<pid>-<n>", are flushed, get the old file's
// permissions and are renamed over the destination; the directory is then
// synced, best effort. Should that rename fail while an old file exists, the
// old file is first moved into a sibling ".tarvine-{noun}-backup-<pid>-<n>"
// directory and put back if the new file still cannot be installed. Refuses
// a link (never followed) and anything but a regular file at the
// destination. Every failure says what was attempted, what went wrong and
// what was left on disk, naming the file by `noun` ("project": "could not
// sync the temporary project: ...").
[[nodiscard]] std::expected<void, IoError> atomic_replace(const FileSystem& fs,
                                                          const std::filesystem::path& destination,
                                                          std::string_view bytes, std::string_view noun);

// Nothing at the destination (none), or the permissions of the regular file
// there. A link or another kind of entry is refused.
[[nodiscard]] std::expected<std::optional<std::uint32_t>, IoError> inspect_destination(
    const FileSystem& fs, const std::filesystem::path& destination, std::string_view noun);

// Removes the temporary siblings ".tarvine-{noun}-tmp-<pid>-<n>" that saves
// beside `destination` left when they were killed between creating the file
// and renaming it: only regular files of exactly that name form whose
// process no longer runs and whose lock (held by a save while it writes) is
// free. Everything else in the folder is left alone. Best effort, silent;
// returns how many were removed. atomic_replace runs it before every save.
std::size_t remove_dead_temporaries(const FileSystem& fs, const std::filesystem::path& destination,
                                    std::string_view noun);

// The next sibling name for `role` ("tmp", "backup") in the destination's
// directory ("." for a bare file name). Every call takes a new number.
[[nodiscard]] std::expected<std::filesystem::path, IoError> sibling_path(const std::filesystem::path& destination,
                                                                        std::string_view noun,
                                                                        std::string_view role);

}  // namespace tarvine::fs
