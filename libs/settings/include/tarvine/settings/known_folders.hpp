#pragma once

#include <filesystem>
#include <optional>

namespace tarvine::settings {

// The user's home folder: $HOME when it is an absolute path, else the home of
// the current user's password entry; none when neither is known.
std::optional<std::filesystem::path> known_folder_profile();

// Per-user application data: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share; none when the home folder is unknown.
std::optional<std::filesystem::path> known_folder_roaming_app_data();

// The user's Videos folder: XDG_VIDEOS_DIR of user-dirs.dirs (in
// $XDG_CONFIG_HOME, else ~/.config) with $HOME expanded, when that folder
// exists.
std::optional<std::filesystem::path> known_folder_videos();

}  // namespace tarvine::settings
