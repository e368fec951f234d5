#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "drafts/fs.hpp"

// The safety checks every draft operation runs before it touches the disk,
// deletion through tombstones and the staging files. Entries are always
// inspected without following them; canonical paths are compared with
// canonical paths by components.
namespace tarvine::desktop::drafts {

// The canonical drafts root, or none when the root does not exist. A root
// that is a link or not a real directory is refused.
std::expected<std::optional<std::filesystem::path>, IoError> check_root(
    const std::filesystem::path& root, const FileSystem& fs = system_file_system());

// `check_root`, creating the root with its parents when it is absent.
std::expected<std::filesystem::path, IoError> ensure_root(const std::filesystem::path& root,
                                                          const FileSystem& fs = system_file_system());

// Fails when the root has gone or now resolves somewhere other than
// `canonical_root`.
std::expected<void, IoError> check_root_unchanged(const std::filesystem::path& root,
                                                  const std::filesystem::path& canonical_root,
                                                  const FileSystem& fs = system_file_system());

// The canonical folder of draft `id` directly under `canonical_root`, or none
// when it does not exist.
std::expected<std::optional<std::filesystem::path>, IoError> check_draft_dir(
    const std::filesystem::path& canonical_root, std::string_view id,
    const FileSystem& fs = system_file_system());

// Whether the draft's "project.tarvine" exists; a link or anything but a
// regular file is refused.
std::expected<bool, IoError> check_project_file(const std::filesystem::path& draft_dir,
                                                const FileSystem& fs = system_file_system());

// Success when "meta.json" is absent or a regular file.
std::expected<void, IoError> check_meta_file(const std::filesystem::path& draft_dir,
                                             const FileSystem& fs = system_file_system());

// Moves the draft folder aside under a ".tarvine-delete-" name in the root
// and then removes it. True when the draft was deleted, false when it was
// already gone. Once the rename has happened the draft counts as deleted; a
// failed removal leaves the tombstone behind (logged).
std::expected<bool, IoError> tombstone_draft(const std::filesystem::path& canonical_root,
                                             const std::filesystem::path& dir,
                                             const FileSystem& fs = system_file_system());

std::expected<void, IoError> remove_tombstone(const std::filesystem::path& canonical_root,
                                              const std::filesystem::path& tombstone,
                                              const FileSystem& fs = system_file_system());

// Removes a draft whose import did not finish. True when removed, false when
// it was already gone.
std::expected<bool, IoError> cleanup_failed_import(const std::filesystem::path& canonical_root,
                                                   const std::filesystem::path& dir,
                                                   const FileSystem& fs = system_file_system());

// A new, exclusively created staging file "." prefix "-" PID "-" TOKEN ".tmp"
// in `dir`, open for writing. The caller removes it unless it publishes it.
struct StagingFile {
    std::filesystem::path path;
    UniqueFd file;
};

std::expected<StagingFile, IoError> create_transactional_file(const std::filesystem::path& dir,
                                                              std::string_view prefix,
                                                              const FileSystem& fs = system_file_system());

// How many unique names a tombstone, staging file or backup allocation tries.
inline constexpr int kUniqueNameAttempts = 128;

}  // namespace tarvine::desktop::drafts
