#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/settings/settings.hpp"

namespace tarvine::settings::detail {

// The file a chain of links at `path` ends at (`path` itself when it is no
// link), or nothing when there is no file there.
std::expected<std::optional<std::filesystem::path>, fs::IoError> resolve_final_links(const std::filesystem::path& path,
                                                                                    const fs::FileSystem& fs);

// The file's text, or nothing when it does not exist; a read failure or text
// that is not UTF-8 gives "could not read {path}: {error}".
std::expected<std::optional<std::string>, std::string> read_settings_text(const std::filesystem::path& path,
                                                                          const fs::FileSystem& fs);

std::expected<Settings, std::string> load_with(const std::filesystem::path& path, const fs::FileSystem& fs);

}  // namespace tarvine::settings::detail
