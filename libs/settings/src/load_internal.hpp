#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvine/settings/settings.hpp"

namespace tarvine::settings {
class FileSystem;
}

namespace tarvine::settings::detail {

FileSystem& posix_file_system();

// The file's text, or nothing when it does not exist; a read failure or text
// that is not UTF-8 gives "could not read {path}: {error}".
std::expected<std::optional<std::string>, std::string> read_settings_text(const std::filesystem::path& path,
                                                                          FileSystem& fs);

std::expected<Settings, std::string> load_with(const std::filesystem::path& path, FileSystem& fs);

}  // namespace tarvine::settings::detail
