#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tarvine::desktop::drafts {

// Path comparison by components: the same root and the same components,
// compared byte for byte. Repeated separators, a trailing separator and "."
// components after the first do not matter; ".." is a component like any
// other (no normalisation through the file system). std::filesystem's
// operator== and parent_path follow other rules, so every comparison of the
// drafts code goes through these.
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// Total order over the same components: a path with a root sorts before one
// without; components compare byte by byte, a shorter sequence that is a
// prefix of a longer one first.
int compare_paths(const std::filesystem::path& a, const std::filesystem::path& b);

// The last component when it is a name (not ".", ".." or a root).
std::optional<std::string_view> file_name(const std::filesystem::path& p);

// The path without its last component (trailing separators dropped); none
// for a path that is only a root or empty. The parent of "a" is "".
std::optional<std::filesystem::path> parent(const std::filesystem::path& p);

// Whether `p` has a parent equal (by components) to `dir`.
bool parent_equals(const std::filesystem::path& p, const std::filesystem::path& dir);

}  // namespace tarvine::desktop::drafts
