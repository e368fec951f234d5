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

// The real file system with single calls made to fail: `fail_when` is asked
// before every call with the call's name ("lstat", "rename", ...) and its
// first path ("" for calls on descriptors); an errno makes the call fail
// with it.
class FaultyFileSystem : public PosixFileSystem {
public:
    std::function<std::optional<int>(std::string_view op, const std::filesystem::path& p)> fail_when;
    // Runs after a successful call (for changing the disk in the middle of an
    // operation).
    std::function<void(std::string_view op, const std::filesystem::path& p)> after;

    std::expected<EntryStat, IoError> lstat(const std::filesystem::path& p) const override;
    std::expected<EntryStat, IoError> fstat(int fd) const override;
    std::expected<std::filesystem::path, IoError> canonicalize(const std::filesystem::path& p) const override;
    std::expected<void, IoError> create_dir(const std::filesystem::path& p, std::uint32_t mode) const override;
    std::expected<void, IoError> create_dir_all(const std::filesystem::path& p) const override;
    std::expected<void, IoError> remove_dir(const std::filesystem::path& p) const override;
    std::expected<void, IoError> remove_file(const std::filesystem::path& p) const override;
    std::expected<void, IoError> rename(const std::filesystem::path& from,
                                        const std::filesystem::path& to) const override;
    std::expected<void, IoError> rename_noreplace(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) const override;
    std::expected<UniqueFd, IoError> create_exclusive(const std::filesystem::path& p) const override;
    std::expected<UniqueFd, IoError> open_read(const std::filesystem::path& p) const override;
    std::expected<std::size_t, IoError> read(int fd, std::span<std::byte> buf) const override;
    std::expected<std::size_t, IoError> write(int fd, std::span<const std::byte> buf) const override;
    std::expected<void, IoError> sync(int fd) const override;
    std::expected<void, IoError> sync_dir(const std::filesystem::path& dir) const override;
    std::expected<void, IoError> read_dir(
        const std::filesystem::path& dir,
        const std::function<bool(std::string_view name, EntryType type)>& visit) const override;
    std::expected<void, IoError> remove_tree(const std::filesystem::path& dir) const override;

private:
    std::optional<IoError> check(std::string_view op, const std::filesystem::path& p) const;
    void done(std::string_view op, const std::filesystem::path& p) const;
};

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
