#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "drafts/fs.hpp"
#include "drafts/fs_ops.hpp"

// "meta.json" of a draft folder: the display name the project list shows,
// so that listing never has to open project files.
namespace tarvine::desktop::drafts {

inline constexpr std::size_t kMetaSizeLimit = 8192;
inline constexpr std::size_t kMetaNameLimit = 512;
inline constexpr std::string_view kFallbackDraftName = "Untitled project";

struct DraftMeta {
    std::string name;

    // Exactly {"name":"…"}: no spaces, no other members, no final newline.
    // Fails only for a name that is not valid UTF-8.
    [[nodiscard]] static std::expected<std::string, std::string> to_json(std::string_view name);
};

// The longest prefix of at most 512 bytes that ends on a character boundary.
std::string truncate_utf8(std::string_view text);

// The name of a "meta.json" text: an object whose "name" member (exactly one)
// is a string; other members are skipped, only JSON white space may follow.
std::optional<std::string> parse_meta_json(std::string_view bytes);

// The display name of a draft folder; "Untitled project" whenever the file
// is missing, unusable, or names nothing but white space. Never fails.
std::string read_meta(const std::filesystem::path& draft_dir, const FileSystem& fs = system_file_system());

// Writes the draft's "meta.json" through a staging file and an atomic
// rename, re-checking the root and the draft folder just before publishing.
std::expected<void, IoError> publish_meta(const std::filesystem::path& root,
                                          const std::filesystem::path& project_path, std::string_view name,
                                          const FileSystem& fs = system_file_system());

// `publish_meta` against `drafts_root()`; failures are logged ("draft meta
// write failed"), not returned. Called after each save of the project.
void write_meta(const std::filesystem::path& project_path, std::string_view name,
                const FileSystem& fs = system_file_system());

// What `publish_meta` found before staging, re-checked before publishing.
struct MetaPublishTarget {
    std::filesystem::path root;
    std::filesystem::path canonical_root;
    std::string id;
    std::filesystem::path project_path;
    std::filesystem::path canonical_dir;
};

// Writes and flushes the staged file (closing it), re-runs the checks and
// publishes it as "meta.json".
std::expected<void, IoError> write_meta_file(StagingFile staged, std::string_view json,
                                             const MetaPublishTarget& target,
                                             const FileSystem& fs = system_file_system());

// Renames `staged` over `destination`; when that rename is refused while a
// destination exists, moves the old file to a ".meta-backup-" sibling first
// and restores it if publishing still fails.
std::expected<void, IoError> atomic_replace_meta(const std::filesystem::path& staged,
                                                 const std::filesystem::path& destination,
                                                 const FileSystem& fs = system_file_system());

}  // namespace tarvine::desktop::drafts
