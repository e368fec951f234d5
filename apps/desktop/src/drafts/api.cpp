#include "drafts/api.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "drafts/fs_ops.hpp"
#include "drafts/identity.hpp"
#include "drafts/known_folders.hpp"
#include "drafts/log.hpp"
#include "drafts/meta.hpp"
#include "drafts/paths.hpp"

namespace tarvine::desktop::drafts {

namespace {

using std::filesystem::path;

constexpr std::size_t kCopyChunk = 8192;

std::unexpected<IoError> fail(IoErrorKind kind, std::string_view context, const path& p) {
    return std::unexpected(io_error(kind, context, p));
}

std::unexpected<IoError> fail_with(const IoError& source, std::string_view context, const path& p) {
    return std::unexpected(io_error_with_source(source, context, p));
}

bool is_not_found(const IoError& e) { return e.kind == IoErrorKind::NotFound; }

// The file name without its last extension; a name that starts with its
// only dot is all stem. Empty when the path has no file name.
std::string_view file_stem(const path& p) {
    const auto name = file_name(p);
    if (!name) return {};
    const auto dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return *name;
    return name->substr(0, dot);
}

std::expected<void, IoError> copy_file_contents(int from, int to, const FileSystem& fs) {
    std::array<std::byte, kCopyChunk> buf;
    for (;;) {
        auto n = fs.read(from, buf);
        if (!n) {
            if (n.error().kind == IoErrorKind::Interrupted) continue;
            return std::unexpected(n.error());
        }
        if (*n == 0) return {};
        if (auto written = write_all(fs, to, std::span(buf).first(*n)); !written) return written;
    }
}

// Opens an import source for reading, refusing links and anything but a
// regular file before a byte is read: a FIFO or a device must neither block
// the import nor feed it forever.
std::expected<UniqueFd, IoError> open_import_source(const path& source, const FileSystem& fs) {
    auto file = fs::open_regular(fs, source);
    if (!file) {
        if (fs::is_not_regular_file(file.error())) {
            return fail(IoErrorKind::InvalidInput, "import source is not a regular file", source);
        }
        return fail_with(file.error(), "open import source", source);
    }
    return std::move(*file);
}

// Steps of an import once its draft folder exists; `staged_path` is set as
// soon as a staging file does.
std::expected<void, IoError> fill_new_draft(const path& root, const NewDraft& nd, int source, std::string_view name,
                                            std::optional<path>& staged_path, const FileSystem& fs) {
    auto staged = create_transactional_file(nd.dir, "project-import", fs);
    if (!staged) return std::unexpected(staged.error());
    staged_path = staged->path;
    {
        UniqueFd file = std::move(staged->file);
        if (auto copied = copy_file_contents(source, file.get(), fs); !copied) {
            return fail_with(copied.error(), "copy imported project", *staged_path);
        }
        if (auto synced = fs.sync(file.get()); !synced) {
            return fail_with(synced.error(), "sync imported project", *staged_path);
        }
    }
    if (auto meta = publish_meta(root, nd.project_path, name, fs); !meta) return meta;
    if (auto same = check_root_unchanged(root, nd.root, fs); !same) return same;
    auto id = parse_project_path(root, nd.project_path);
    if (!id) return std::unexpected(id.error());
    auto dir = check_draft_dir(nd.root, *id, fs);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) return fail(IoErrorKind::NotFound, "new draft directory disappeared before publication", nd.dir);
    if (!paths_equal(**dir, nd.dir)) {
        return fail(IoErrorKind::PermissionDenied, "new draft directory changed before publication", nd.dir);
    }
    auto exists = check_project_file(**dir, fs);
    if (!exists) return std::unexpected(exists.error());
    if (*exists) return fail(IoErrorKind::AlreadyExists, "project destination unexpectedly exists", nd.project_path);
    const path destination = **dir / kProjectFileName;
    if (auto published = fs.rename_noreplace(*staged_path, destination); !published) {
        return fail_with(published.error(), "publish imported project", destination);
    }
    staged_path.reset();
    // Published; making the rename durable is best effort.
    (void)fs.sync_dir(**dir);
    return {};
}

std::expected<void, IoError> delete_checked(const path& root, const path& project_path, const FileSystem& fs) {
    auto id = parse_project_path(root, project_path);
    if (!id) return std::unexpected(id.error());
    auto canonical_root = check_root(root, fs);
    if (!canonical_root) return std::unexpected(canonical_root.error());
    if (!*canonical_root) return {};
    auto dir = check_draft_dir(**canonical_root, *id, fs);
    if (!dir) return std::unexpected(dir.error());
    if (!*dir) return {};
    if (auto project = check_project_file(**dir, fs); !project) return std::unexpected(project.error());
    if (auto same = check_root_unchanged(root, **canonical_root, fs); !same) return same;
    auto again = check_draft_dir(**canonical_root, *id, fs);
    if (!again) return std::unexpected(again.error());
    if (!*again) return {};
    if (!paths_equal(**again, **dir)) {
        return fail(IoErrorKind::PermissionDenied, "draft directory changed before deletion", project_path);
    }
    if (auto project = check_project_file(**again, fs); !project) return std::unexpected(project.error());
    auto deleted = tombstone_draft(**canonical_root, **again, fs);
    if (!deleted) return std::unexpected(deleted.error());
    return {};
}

}  // namespace

std::expected<std::vector<DraftEntry>, IoError> scan_drafts(const path& root, const FileSystem& fs) {
    auto canonical_root = check_root(root, fs);
    if (!canonical_root) return std::unexpected(canonical_root.error());
    std::vector<DraftEntry> entries;
    if (!*canonical_root) return entries;
    const path& base = **canonical_root;

    auto listed = fs.read_dir(base, [&](std::string_view name, EntryType type) {
        if (!is_valid_utf8(name) || name.starts_with(kTombstonePrefix) || !is_draft_id(name) ||
            type != EntryType::Directory) {
            return true;
        }
        const path dir = base / name;
        auto st = fs.lstat(dir);
        if (!st || !st->is_real_dir()) return true;
        auto project = fs.lstat(dir / kProjectFileName);
        if (!project || project->is_link() || !project->is_regular()) return true;
        entries.push_back(DraftEntry{read_meta(dir, fs), root / name / kProjectFileName, project->modified});
        return true;
    });
    if (!listed) return fail_with(listed.error(), "read draft root", base);
    if (auto same = check_root_unchanged(root, base, fs); !same) return std::unexpected(same.error());

    std::stable_sort(entries.begin(), entries.end(), [](const DraftEntry& a, const DraftEntry& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return compare_paths(a.project_path, b.project_path) < 0;
    });
    return entries;
}

std::expected<std::vector<DraftEntry>, IoError> list(const FileSystem& fs) { return scan_drafts(drafts_root(), fs); }

std::vector<DraftEntry> list_drafts(const FileSystem& fs) {
    auto entries = list(fs);
    if (!entries) {
        log_warning(kApiTarget, "draft listing failed", {{"error", entries.error().message}});
        return {};
    }
    return std::move(*entries);
}

std::expected<NewDraft, IoError> create_draft_dir(const path& root, const FileSystem& fs) {
    auto canonical_root = ensure_root(root, fs);
    if (!canonical_root) return std::unexpected(canonical_root.error());

    std::string id;
    path dir;
    // No attempt limit: every attempt takes a fresh token, so only another
    // process can hold the name, and never twice in a row for long.
    for (;;) {
        id = next_token();
        dir = *canonical_root / id;
        auto made = fs.create_dir(dir, 0777);
        if (made) break;
        if (made.error().kind == IoErrorKind::AlreadyExists) continue;
        return fail_with(made.error(), "create draft directory", dir);
    }

    auto finish = [&]() -> std::expected<NewDraft, IoError> {
        path project_path = root / id / kProjectFileName;
        if (auto parsed = parse_project_path(root, project_path); !parsed) return std::unexpected(parsed.error());
        if (auto same = check_root_unchanged(root, *canonical_root, fs); !same) return std::unexpected(same.error());
        auto canonical_dir = check_draft_dir(*canonical_root, id, fs);
        if (!canonical_dir) return std::unexpected(canonical_dir.error());
        if (!*canonical_dir) return fail(IoErrorKind::NotFound, "new draft directory disappeared", dir);
        return NewDraft{std::move(project_path), *canonical_root, std::move(**canonical_dir)};
    };
    auto result = finish();
    if (!result) {
        if (auto removed = fs.remove_dir(dir); !removed) {
            log_warning(kApiTarget, "failed to clean an uninitialized draft directory",
                        {{"path", display_path(dir)}, {"error", removed.error().message}});
        }
    }
    return result;
}

std::expected<path, IoError> import_project(const path& root, const path& source, const FileSystem& fs) {
    auto file = open_import_source(source, fs);
    if (!file) return std::unexpected(file.error());
    const std::string name = truncate_utf8(utf8_lossy(file_stem(source)));

    auto nd = create_draft_dir(root, fs);
    if (!nd) return std::unexpected(nd.error());

    std::optional<path> staged_path;
    auto filled = fill_new_draft(root, *nd, file->get(), name, staged_path, fs);
    if (filled) return nd->project_path;

    if (staged_path) {
        if (auto removed = fs.remove_file(*staged_path); !removed && !is_not_found(removed.error())) {
            log_warning(kApiTarget, "failed to remove a staged import file",
                        {{"path", display_path(*staged_path)}, {"error", removed.error().message}});
        }
    }
    auto cleaned = cleanup_failed_import(nd->root, nd->dir, fs);
    if (!cleaned) {
        log_warning(kApiTarget, "failed to clean draft after import failure",
                    {{"path", display_path(nd->dir)}, {"error", cleaned.error().message}});
    } else if (!*cleaned) {
        log_warning(kApiTarget, "failed import draft disappeared before cleanup", {{"path", display_path(nd->dir)}});
    }
    return std::unexpected(filled.error());
}

std::expected<path, IoError> import_project(const path& source) { return import_project(drafts_root(), source); }

void delete_draft(const path& root, const path& project_path, const FileSystem& fs) {
    if (auto deleted = delete_checked(root, project_path, fs); !deleted) {
        log_warning(kApiTarget, "draft deletion refused or failed",
                    {{"project", display_path(project_path)}, {"error", deleted.error().message}});
    }
}

void delete_draft(const path& project_path) { delete_draft(drafts_root(), project_path); }

}  // namespace tarvine::desktop::drafts

namespace tarvine::desktop::session {

std::expected<std::filesystem::path, drafts::IoError> draft_path() {
    auto nd = drafts::create_draft_dir(drafts::drafts_root());
    if (!nd) return std::unexpected(nd.error());
    return std::move(nd->project_path);
}

}  // namespace tarvine::desktop::session
