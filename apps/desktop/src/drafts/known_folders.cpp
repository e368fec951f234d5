#include "drafts/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarvine::desktop {

namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> passwd_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int rc = getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found);
        if (rc == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
            return std::nullopt;
        }
        return std::filesystem::path(found->pw_dir);
    }
}

}  // namespace

std::optional<std::filesystem::path> known_folder_profile() {
    if (auto home = absolute_env("HOME")) return home;
    return passwd_home();
}

std::optional<std::filesystem::path> known_folder_roaming_app_data() {
    if (auto data = absolute_env("XDG_DATA_HOME")) return data;
    if (auto home = known_folder_profile()) return *home / ".local" / "share";
    return std::nullopt;
}

std::filesystem::path app_data_dir() {
    if (auto data = known_folder_roaming_app_data()) return *data / "Tarvine";
    if (auto home = known_folder_profile()) return *home / "Tarvine";
    if (auto tmp = absolute_env("TMPDIR")) return *tmp / "Tarvine";
    return std::filesystem::path("/tmp") / "Tarvine";
}

namespace drafts {

std::filesystem::path drafts_root() { return app_data_dir() / "projects"; }

}  // namespace drafts

}  // namespace tarvine::desktop
