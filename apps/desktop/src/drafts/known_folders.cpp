#include "drafts/known_folders.hpp"

#include <cstdlib>

#include "tarvine/settings/known_folders.hpp"

namespace tarvine::desktop {

std::optional<std::filesystem::path> known_folder_profile() { return settings::known_folder_profile(); }

std::optional<std::filesystem::path> known_folder_roaming_app_data() {
    return settings::known_folder_roaming_app_data();
}

std::filesystem::path app_data_dir() {
    return app_data_dir_from(known_folder_roaming_app_data(), known_folder_profile());
}

std::filesystem::path app_data_dir_from(const std::optional<std::filesystem::path>& data_home,
                                        const std::optional<std::filesystem::path>& profile) {
    if (data_home) return *data_home / "Tarvine";
    if (profile) return *profile / "Tarvine";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') {
        return std::filesystem::path(tmp) / "Tarvine";
    }
    return std::filesystem::path("/tmp") / "Tarvine";
}

namespace drafts {

std::filesystem::path drafts_root() { return app_data_dir() / "projects"; }

}  // namespace drafts

}  // namespace tarvine::desktop
