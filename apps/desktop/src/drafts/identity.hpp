#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "drafts/fs.hpp"

namespace tarvine::desktop::drafts {

inline constexpr std::string_view kProjectFileName = "project.tarvine";
inline constexpr std::string_view kMetaFileName = "meta.json";
inline constexpr std::string_view kTombstonePrefix = ".tarvine-delete-";

// Whether `text` is a canonical draft id: "{time}-{seq}" in lowercase
// hexadecimal without leading zeros, time 1..=32 and seq 1..=16 digits.
bool is_draft_id(std::string_view text);

// A fresh time-sequence token "{millis}-{seq}": wall-clock milliseconds
// since 1970 and one process-wide counter, both lowercase hex. No two calls in
// a process return the same token.
std::string next_token();

// The current process id in lowercase hex without leading zeros.
std::string process_id_hex();

// `prefix` + PID + "-" + a fresh token + `suffix`: the name of a tombstone,
// staging file or rollback backup.
std::string unique_name(std::string_view prefix, std::string_view suffix = {});

// The draft id of a project path, which must be exactly
// root/draft-id/"project.tarvine" (byte for byte, no normalisation).
std::expected<std::string, IoError> parse_project_path(const std::filesystem::path& root,
                                                       const std::filesystem::path& project_path);

// `parse_project_path` against `drafts_root()`.
std::expected<std::string, IoError> draft_id_of_project(const std::filesystem::path& project_path);

}  // namespace tarvine::desktop::drafts
