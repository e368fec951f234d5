#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tarvine::storage::testing {

// A fresh folder under `base` (the system's temporary folder by default),
// removed with everything in it when the test ends. Its path is canonical.
class TempDir {
public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string pattern = (base / "tarvine-storage-XXXXXX").native();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = std::filesystem::canonical(pattern);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

    [[nodiscard]] bool ok() const { return !path_.empty(); }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& p) const {
        return path_ / p;
    }

private:
    std::filesystem::path path_;
};

}  // namespace tarvine::storage::testing
