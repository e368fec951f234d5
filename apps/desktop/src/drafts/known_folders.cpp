#include "drafts/known_folders.hpp"

#include <cstdlib>

#include "tarvine/settings/known_folders.hpp"

namespace tarvine::desktop {

std::optional<std::filesystem::path> known_folder_profile() { return settings::known_folder_profile(); }

std::optional<std::filesystem::path> known_folder_roaming_app_data() {
    return settings::known_folder_roaming_app_data();
}

std::filesystem::path app_data_dir() {
    if (auto data = known_folder_roaming_app_data()) return *data / "Tarvine";
    if (auto home = known_folder_profile()) return *home / "Tarvine";
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') {
        return std::filesystem::path(tmp) / "Tarvine";
    }
    return std::filesystem::path("/tmp") / "Tarvine";
}

namespace drafts {

std::filesystem::path drafts_root() { return app_data_dir() / "projects"; }

}  // namespace drafts

}  // namespace tarvine::desktop
