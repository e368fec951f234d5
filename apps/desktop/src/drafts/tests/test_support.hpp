#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "drafts/fs.hpp"
#include "tarvine/fs/testing/faulty_file_system.hpp"

namespace tarvine::desktop::drafts::testing {

// A fresh folder under the system temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

private:
    std::filesystem::path path_;
};

void write_file(const std::filesystem::path& p, std::string_view bytes);
std::string read_file(const std::filesystem::path& p);
// Names in `dir`, sorted.
std::vector<std::string> list_names(const std::filesystem::path& dir);

// The real file system with single calls made to fail.
using FaultyFileSystem = fs::testing::FaultyFileSystem;

// Collects what the drafts loggers write while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] bool contains(std::string_view text) const;

    class Sink;

private:
    std::shared_ptr<Sink> sink_;
};

}  // namespace tarvine::desktop::drafts::testing
