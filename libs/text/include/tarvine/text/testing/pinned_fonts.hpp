#pragma once

// For tests: points fontconfig at a private folder holding copies of chosen DejaVu files,
// so layouts do not depend on what else the machine has installed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvine::text::testing {

class PinnedFonts {
public:
    explicit PinnedFonts(const std::vector<std::string>& files = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                                                   "DejaVuSans-Oblique.ttf"}) {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("tarvine-fonts-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "fonts");
        for (const std::string& f : files) {
            fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / f, root_ / "fonts" / f);
        }
        std::ofstream conf(root_ / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
             << "<dir>" << (root_ / "fonts").string() << "</dir>\n"
             << "<cachedir>" << (root_ / "cache").string() << "</cachedir>\n"
             << "</fontconfig>\n";
        conf.close();
        ::setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
    }
    ~PinnedFonts() {
        ::unsetenv("FONTCONFIG_FILE");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    PinnedFonts(const PinnedFonts&) = delete;
    PinnedFonts& operator=(const PinnedFonts&) = delete;

private:
    std::filesystem::path root_;
};

}  // namespace tarvine::text::testing
