#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "tarvine/storage/error.hpp"
#include "tarvine/storage/layout.hpp"

namespace tarvine::storage {

// A checked move of one cache folder; both paths normalised, not
// canonicalised.
struct RelocationPlan {
    std::filesystem::path source;
    std::filesystem::path destination;
    bool operator==(const RelocationPlan&) const = default;
};

// What an entry is, read without following it.
struct EntryKind {
    bool is_dir = false;
    bool is_link = false;
};

// Checks a move of the cache folder `source` to `destination` and creates
// the destination's missing parents: both sane paths, the source a real
// directory that is not a mounted volume, nothing at the destination, and
// the two not overlapping, even through links.
[[nodiscard]] std::expected<RelocationPlan, StorageError> prepare_relocation(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const fs::FileSystem& files = fs::system_file_system());

// The canonical form of `path`, which need not exist: its nearest existing
// ancestor canonicalised and the missing names appended.
[[nodiscard]] std::expected<std::filesystem::path, StorageError> canonicalize_via_ancestor(
    const std::filesystem::path& path, const fs::FileSystem& files = fs::system_file_system());

// Succeeds only when nothing, not even a link, is at `path`.
[[nodiscard]] std::expected<void, StorageError> require_absent_destination(
    const std::filesystem::path& path, const fs::FileSystem& files = fs::system_file_system());

// A new, empty ".tarvine-storage-relocation-{pid}-{n}.tmp" folder in
// `parent`; 128 names are tried.
[[nodiscard]] std::expected<std::filesystem::path, StorageError> create_relocation_temp_dir(
    const std::filesystem::path& parent, const fs::FileSystem& files = fs::system_file_system());

// Moves the relocated folder back to its former path, never over anything
// that has appeared there since.
[[nodiscard]] std::expected<void, StorageError> rollback_relocation(
    const std::filesystem::path& relocated, const std::filesystem::path& former,
    const fs::FileSystem& files = fs::system_file_system());

// Removes `path` and everything below it without following a link; a link
// is removed as a link. Nothing at `path` is success.
[[nodiscard]] std::expected<void, StorageError> remove_tree(
    const std::filesystem::path& path, const fs::FileSystem& files = fs::system_file_system());

// Removes the one entry `path` of kind `kind`: a real directory with rmdir,
// anything else (a link to a directory included) with unlink.
[[nodiscard]] std::expected<void, StorageError> remove_entry(
    const std::filesystem::path& path, EntryKind kind, const fs::FileSystem& files = fs::system_file_system());

// Creates at `destination` a link with the same target text as `link`; the
// target is neither followed nor tested.
[[nodiscard]] std::expected<void, StorageError> copy_symlink(
    const std::filesystem::path& link, const std::filesystem::path& destination, EntryKind kind,
    const fs::FileSystem& files = fs::system_file_system());

// Whether a failed rename crossed file systems.
[[nodiscard]] bool is_cross_device_error(const fs::IoError& error);

// The bytes and the number of files and links below the cache folder
// `root`, reading metadata only and never following a link.
[[nodiscard]] std::expected<StorageUsage, StorageError> measure_cache(
    const std::filesystem::path& root, const std::atomic<bool>& cancel,
    const fs::FileSystem& files = fs::system_file_system());

struct RelocationOutcome {
    StorageUsage usage;
    // The folder was copied across file systems rather than renamed.
    bool copied = false;
    bool operator==(const RelocationOutcome&) const = default;
};

// Saves the relocated folder (in the settings file); an error carries the
// save's text.
using PersistRelocation = std::function<std::expected<void, std::string>(const RelocationPlan&)>;

// Moves the cache folder `source` to `destination`: checks the move,
// measures the source, renames it (or copies it when the rename would cross
// file systems), persists the new folder and, when that fails, undoes the
// move. After a copy the source is removed only once the new folder is
// saved. `cancel` is read between steps and between entries. The caller
// holds the cache's exclusive hold and installs the new layout afterwards.
[[nodiscard]] std::expected<RelocationOutcome, StorageError> relocate_cache(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const std::atomic<bool>& cancel, const PersistRelocation& persist,
    const fs::FileSystem& files = fs::system_file_system());

}  // namespace tarvine::storage
