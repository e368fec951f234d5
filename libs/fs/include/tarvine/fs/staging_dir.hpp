#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/fs/io_error.hpp"

namespace tarvine::fs {

// A folder filled beside its destination and then put in place with one
// rename, so the destination is either absent or whole. Everything in it is
// created relative to descriptors this class opened itself, exclusively and
// without following links, so no name given to it can reach outside it.
// Unless published, it is removed with all it holds (never following a
// link) when it goes.
class StagingDir {
public:
    // Creates the destination's missing parents, checks that the destination
    // is absent or an empty folder, and makes a fresh hidden sibling
    // ".tarvine-{name}-<pid>-<n>". `destination` must be absolute and
    // normalised, with a final name; `label` names it in refusals
    // ("{label} {destination} already exists and is not empty").
    [[nodiscard]] static std::expected<StagingDir, IoError> create(const std::filesystem::path& destination,
                                                                   std::string_view label);

    StagingDir(StagingDir&&) noexcept = default;
    StagingDir& operator=(StagingDir&&) = delete;
    ~StagingDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Creates the folder named by `components` and any missing folder above it.
    [[nodiscard]] std::expected<void, IoError> make_directory(std::span<const std::string_view> components);

    // Creates the file named by `components`, with its missing folders, and
    // gives it open for writing. A file staged earlier under that name is
    // replaced; a folder is not.
    [[nodiscard]] std::expected<UniqueFd, IoError> create_file(std::span<const std::string_view> components);

    // Flushes the whole file system once (not one fsync per file: a folder
    // may hold hundreds) and renames the folder to the destination, which
    // may only be an empty folder by then. After success the folder is no
    // longer removed on destruction.
    [[nodiscard]] std::expected<void, IoError> publish();

private:
    StagingDir() = default;

    [[nodiscard]] std::expected<UniqueFd, IoError> open_parents(std::span<const std::string_view> components,
                                                                std::size_t count);

    UniqueFd parent_;
    UniqueFd root_;
    std::string name_;
    std::string dest_name_;
    std::string label_;
    std::filesystem::path path_;
    std::filesystem::path destination_;
    bool live_ = false;
};

}  // namespace tarvine::fs
