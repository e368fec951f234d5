#pragma once

#include <expected>
#include <filesystem>

#include "tarvine/fs/file_system.hpp"
#include "tarvine/fs/io_error.hpp"

namespace tarvine::render::transactional_file {

// An export being written: a private hidden folder beside the destination
// holding the file the encoder fills. Committing moves that file over the
// destination in one rename; dropping it uncommitted removes the folder and
// everything in it, so the destination never sees a partial file.
class ExportStaging {
public:
    ExportStaging(ExportStaging&& other) noexcept;
    ExportStaging& operator=(ExportStaging&&) = delete;
    ExportStaging(const ExportStaging&) = delete;
    ExportStaging& operator=(const ExportStaging&) = delete;
    ~ExportStaging();

    // The destination made absolute.
    [[nodiscard]] const std::filesystem::path& destination() const { return destination_; }
    [[nodiscard]] const std::filesystem::path& parent() const { return parent_; }
    // ".tarvine-export-{pid:08x}-{ns:032x}-{n:016x}" inside the parent.
    [[nodiscard]] const std::filesystem::path& directory() const { return directory_; }
    // "export" plus the destination's extension, inside the directory: what
    // the encoder opens.
    [[nodiscard]] const std::filesystem::path& file() const { return file_; }

private:
    friend std::expected<ExportStaging, fs::IoError> stage_export(const std::filesystem::path&,
                                                                  const fs::FileSystem&);
    friend std::expected<void, fs::IoError> commit_export(ExportStaging);

    ExportStaging(const fs::FileSystem& fs, std::filesystem::path destination,
                  std::filesystem::path parent, std::filesystem::path directory,
                  std::filesystem::path file);
    void cleanup();

    const fs::FileSystem* fs_;
    std::filesystem::path destination_;
    std::filesystem::path parent_;
    std::filesystem::path directory_;
    std::filesystem::path file_;
    bool armed_ = true;
};

// Checks the destination (a name, not a folder or a link, an extension of at
// most 64 UTF-16 units) and creates the staging folder with an empty staging
// file. Nothing is left behind on failure.
[[nodiscard]] std::expected<ExportStaging, fs::IoError> stage_export(
    const std::filesystem::path& destination, const fs::FileSystem& fs = fs::system_file_system());

// Flushes the staging file, gives it the permissions of the file it replaces
// and renames it over the destination. A staging folder that cannot be
// removed afterwards is only logged.
[[nodiscard]] std::expected<void, fs::IoError> commit_export(ExportStaging staging);

}  // namespace tarvine::render::transactional_file
