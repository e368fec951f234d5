#pragma once

#include <filesystem>
#include <optional>

namespace tarvine::desktop {

// The per-user application-data folder: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share; none when neither is known.
std::optional<std::filesystem::path> known_folder_roaming_app_data();

// The user's home folder: $HOME when it is an absolute path, else the
// password database entry of the current user; none when neither is known.
std::optional<std::filesystem::path> known_folder_profile();

// The app-data folder (then the profile folder, then the temporary folder)
// joined with "Tarvine". Never fails.
std::filesystem::path app_data_dir();

// The same choice from the two known folders as given.
std::filesystem::path app_data_dir_from(const std::optional<std::filesystem::path>& data_home,
                                        const std::optional<std::filesystem::path>& profile);

namespace drafts {

// app_data_dir() / "projects", in this non-canonical form.
std::filesystem::path drafts_root();

}  // namespace drafts

}  // namespace tarvine::desktop
