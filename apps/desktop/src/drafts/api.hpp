#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "drafts/fs.hpp"

// What the rest of the program does with drafts: list them, create an empty
// one, import an outside project file as a new one, delete one. Nothing here
// reads or writes project content; project save and load work on the
// project paths handed out here.
namespace tarvine::desktop::drafts {

// A freshly created, empty draft folder.
struct NewDraft {
    // The root in the form passed in / id / "project.tarvine" (not created).
    std::filesystem::path project_path;
    std::filesystem::path root;  // canonical drafts root
    std::filesystem::path dir;   // canonical draft folder
};

// One row of the project list.
struct DraftEntry {
    std::string name;
    std::filesystem::path project_path;
    // Last modification of the draft's "project.tarvine"; the sort key.
    std::chrono::sys_time<std::chrono::nanoseconds> modified{};

    bool operator==(const DraftEntry&) const = default;
};

// The drafts under `root` that hold a regular project file, newest first
// (equal times by project path). An absent root gives an empty list and is
// not created.
std::expected<std::vector<DraftEntry>, IoError> scan_drafts(const std::filesystem::path& root,
                                                            const FileSystem& fs = system_file_system());

// `scan_drafts(drafts_root())`.
std::expected<std::vector<DraftEntry>, IoError> list(const FileSystem& fs = system_file_system());

// The same listing for the home screen: a failure is logged ("draft listing
// failed") and gives an empty list.
std::vector<DraftEntry> list_drafts(const FileSystem& fs = system_file_system());

// Creates a new, empty draft folder under `root` (creating the root with
// its parents when missing).
std::expected<NewDraft, IoError> create_draft_dir(const std::filesystem::path& root,
                                                  const FileSystem& fs = system_file_system());

// Copies an outside project file into a new draft named after the file's
// stem and returns the new draft's project path. Nothing is left behind
// when it fails.
std::expected<std::filesystem::path, IoError> import_project(const std::filesystem::path& root,
                                                             const std::filesystem::path& source,
                                                             const FileSystem& fs = system_file_system());
std::expected<std::filesystem::path, IoError> import_project(const std::filesystem::path& source);

// Moves the draft of `project_path` to a tombstone and removes it. Failures
// are logged ("draft deletion refused or failed"); a draft that is already
// gone is not a failure.
void delete_draft(const std::filesystem::path& root, const std::filesystem::path& project_path,
                  const FileSystem& fs = system_file_system());
void delete_draft(const std::filesystem::path& project_path);

}  // namespace tarvine::desktop::drafts

namespace tarvine::desktop::session {

// The project path of a new, empty draft under the drafts root: where a new
// project or an applied template is saved.
std::expected<std::filesystem::path, drafts::IoError> draft_path();

}  // namespace tarvine::desktop::session
