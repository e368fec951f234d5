#include "tarvine/settings/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tarvine::settings {

namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> password_entry_home() {
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int rc = ::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found);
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

// One value of user-dirs.dirs: a shell-quoted "$HOME/…" or absolute path.
std::optional<std::filesystem::path> user_dir_value(std::string value, const std::filesystem::path& home) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else {
            out += value[i];
        }
    }
    if (out.rfind("$HOME", 0) == 0 && (out.size() == 5 || out[5] == '/')) {
        return std::filesystem::path(home.native() + out.substr(5));
    }
    if (out.empty() || out[0] != '/') return std::nullopt;
    return std::filesystem::path(out);
}

}  // namespace

std::optional<std::filesystem::path> known_folder_profile() {
    if (auto home = absolute_env("HOME")) return home;
    return password_entry_home();
}

std::optional<std::filesystem::path> known_folder_roaming_app_data() {
    if (auto data = absolute_env("XDG_DATA_HOME")) return data;
    if (auto home = known_folder_profile()) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> known_folder_videos() {
    const auto home = known_folder_profile();
    if (!home) return std::nullopt;
    std::filesystem::path config = absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config");
    std::ifstream in(config / "user-dirs.dirs");
    std::optional<std::filesystem::path> videos;
    for (std::string line; std::getline(in, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        static constexpr std::string_view key = "XDG_VIDEOS_DIR=";
        if (line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        videos = user_dir_value(value, *home);  // the last assignment wins, as in the shell
    }
    std::error_code ec;
    if (!videos || !std::filesystem::is_directory(*videos, ec)) return std::nullopt;
    return videos;
}

}  // namespace tarvine::settings
