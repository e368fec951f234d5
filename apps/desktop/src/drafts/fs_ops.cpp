#include "drafts/fs_ops.hpp"

#include <string>

#include "drafts/identity.hpp"
#include "drafts/log.hpp"
#include "drafts/paths.hpp"

namespace tarvine::desktop::drafts {

namespace {

using std::filesystem::path;

std::unexpected<IoError> fail(IoErrorKind kind, std::string_view context, const path& p) {
    return std::unexpected(io_error(kind, context, p));
}

std::unexpected<IoError> fail_with(const IoError& source, std::string_view context, const path& p) {
    return std::unexpected(io_error_with_source(source, context, p));
}

bool is_not_found(const IoError& e) { return e.kind == IoErrorKind::NotFound; }

struct FileCheckTexts {
    std::string_view inspect;
    std::string_view symlink;
    std::string_view not_regular;
};

// Whether the named file of a draft exists, refusing a link and anything
// but a regular file.
std::expected<bool, IoError> check_draft_file(const path& file, const FileCheckTexts& texts,
                                              const FileSystem& fs) {
    auto st = fs.lstat(file);
    if (!st) {
        if (is_not_found(st.error())) return false;
        return fail_with(st.error(), texts.inspect, file);
    }
    if (st->is_link()) return fail(IoErrorKind::PermissionDenied, texts.symlink, file);
    if (!st->is_regular()) return fail(IoErrorKind::InvalidInput, texts.not_regular, file);
    return true;
}

}  // namespace

std::expected<std::optional<path>, IoError> check_root(const path& root, const FileSystem& fs) {
    auto st = fs.lstat(root);
    if (!st) {
        if (is_not_found(st.error())) return std::optional<path>{};
        return fail_with(st.error(), "inspect draft root", root);
    }
    if (st->is_link()) return fail(IoErrorKind::PermissionDenied, "draft root must not be a symlink", root);
    if (!st->is_real_dir()) return fail(IoErrorKind::InvalidInput, "draft root is not a directory", root);
    auto canonical = fs.canonicalize(root);
    if (!canonical) return fail_with(canonical.error(), "canonicalize draft root", root);
    auto cst = fs.lstat(*canonical);
    if (!cst) return fail_with(cst.error(), "inspect canonical draft root", *canonical);
    if (!cst->is_real_dir()) {
        return fail(IoErrorKind::PermissionDenied, "canonical draft root is not a real directory", *canonical);
    }
    return std::optional<path>(std::move(*canonical));
}

std::expected<path, IoError> ensure_root(const path& root, const FileSystem& fs) {
    auto found = check_root(root, fs);
    if (!found) return std::unexpected(found.error());
    if (*found) return std::move(**found);
    if (auto made = fs.create_dir_all(root); !made) return fail_with(made.error(), "create draft root", root);
    found = check_root(root, fs);
    if (!found) return std::unexpected(found.error());
    if (!*found) return fail(IoErrorKind::NotFound, "draft root disappeared after creation", root);
    return std::move(**found);
}

std::expected<void, IoError> check_root_unchanged(const path& root, const path& canonical_root,
                                                  const FileSystem& fs) {
    auto found = check_root(root, fs);
    if (!found) return std::unexpected(found.error());
    if (!*found) return fail(IoErrorKind::NotFound, "draft root disappeared during the operation", root);
    if (!paths_equal(**found, canonical_root)) {
        return fail(IoErrorKind::PermissionDenied, "draft root changed during the operation", root);
    }
    return {};
}

std::expected<std::optional<path>, IoError> check_draft_dir(const path& canonical_root, std::string_view id,
                                                            const FileSystem& fs) {
    const path dir = canonical_root / std::string(id);
    auto st = fs.lstat(dir);
    if (!st) {
        if (is_not_found(st.error())) return std::optional<path>{};
        return fail_with(st.error(), "inspect draft directory", dir);
    }
    if (st->is_link()) return fail(IoErrorKind::PermissionDenied, "draft directory must not be a symlink", dir);
    if (!st->is_real_dir()) return fail(IoErrorKind::InvalidInput, "draft path is not a directory", dir);
    auto canonical = fs.canonicalize(dir);
    if (!canonical) return fail_with(canonical.error(), "canonicalize draft directory", dir);
    if (!parent_equals(*canonical, canonical_root)) {
        return fail(IoErrorKind::PermissionDenied, "draft directory is not directly under the draft root", dir);
    }
    auto cst = fs.lstat(*canonical);
    if (!cst) return fail_with(cst.error(), "reinspect canonical draft directory", *canonical);
    if (!cst->is_real_dir()) {
        return fail(IoErrorKind::PermissionDenied, "canonical draft directory is not a real directory",
                    *canonical);
    }
    return std::optional<path>(std::move(*canonical));
}

std::expected<bool, IoError> check_project_file(const path& draft_dir, const FileSystem& fs) {
    return check_draft_file(draft_dir / kProjectFileName,
                            {"inspect draft project file", "draft project file must not be a symlink",
                             "draft project path is not a regular file"},
                            fs);
}

std::expected<void, IoError> check_meta_file(const path& draft_dir, const FileSystem& fs) {
    auto r = check_draft_file(draft_dir / kMetaFileName,
                              {"inspect draft metadata file", "draft metadata file must not be a symlink",
                               "draft metadata path is not a regular file"},
                              fs);
    if (!r) return std::unexpected(r.error());
    return {};
}

std::expected<bool, IoError> tombstone_draft(const path& canonical_root, const path& dir, const FileSystem& fs) {
    if (!parent_equals(dir, canonical_root)) {
        return fail(IoErrorKind::PermissionDenied, "refusing to tombstone a directory outside the draft root", dir);
    }
    auto st = fs.lstat(dir);
    if (!st) {
        if (is_not_found(st.error())) return false;
        return fail_with(st.error(), "inspect draft before tombstoning", dir);
    }
    if (!st->is_real_dir()) return fail(IoErrorKind::PermissionDenied, "draft changed before tombstoning", dir);

    std::optional<path> tombstone;
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        path candidate = canonical_root / unique_name(kTombstonePrefix);
        auto cst = fs.lstat(candidate);
        if (cst) continue;
        if (!is_not_found(cst.error())) {
            return fail_with(cst.error(), "inspect prospective draft tombstone", candidate);
        }
        tombstone = std::move(candidate);
        break;
    }
    if (!tombstone) {
        return std::unexpected(IoError{IoErrorKind::AlreadyExists, "could not allocate a unique draft tombstone"});
    }

    if (auto moved = fs.rename_noreplace(dir, *tombstone); !moved) {
        if (!is_not_found(moved.error())) return fail_with(moved.error(), "rename draft to tombstone", dir);
        auto again = fs.lstat(dir);
        if (!again && is_not_found(again.error())) return false;
        return fail_with(moved.error(), "rename draft to tombstone", dir);
    }
    if (auto removed = remove_tombstone(canonical_root, *tombstone, fs); !removed) {
        log_warning(kFsOpsTarget, "draft deletion committed but tombstone cleanup failed",
                    {{"path", display_path(*tombstone)}, {"error", removed.error().message}});
    }
    return true;
}

std::expected<void, IoError> remove_tombstone(const path& canonical_root, const path& tombstone,
                                              const FileSystem& fs) {
    if (!parent_equals(tombstone, canonical_root)) {
        return fail(IoErrorKind::PermissionDenied, "refusing to clean a tombstone outside the draft root", tombstone);
    }
    auto st = fs.lstat(tombstone);
    if (!st) return fail_with(st.error(), "inspect draft tombstone", tombstone);
    if (!st->is_real_dir()) {
        return fail(IoErrorKind::PermissionDenied, "draft tombstone is not a real directory", tombstone);
    }
    if (auto removed = fs.remove_tree(tombstone); !removed) {
        return fail_with(removed.error(), "recursively remove draft tombstone", tombstone);
    }
    return {};
}

std::expected<bool, IoError> cleanup_failed_import(const path& canonical_root, const path& dir,
                                                   const FileSystem& fs) {
    if (!parent_equals(dir, canonical_root)) {
        return fail(IoErrorKind::PermissionDenied, "refusing cleanup outside the canonical draft root", dir);
    }
    auto st = fs.lstat(dir);
    if (!st) {
        if (is_not_found(st.error())) return false;
        return fail_with(st.error(), "inspect failed import draft", dir);
    }
    if (!st->is_real_dir()) {
        return fail(IoErrorKind::PermissionDenied, "failed import draft is no longer a real directory", dir);
    }
    if (auto project = check_project_file(dir, fs); !project) return std::unexpected(project.error());
    return tombstone_draft(canonical_root, dir, fs);
}

std::expected<StagingFile, IoError> create_transactional_file(const path& dir, std::string_view prefix,
                                                              const FileSystem& fs) {
    std::string lead(".");
    lead.append(prefix);
    lead.push_back('-');
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        path candidate = dir / unique_name(lead, ".tmp");
        auto file = fs.create_exclusive(candidate);
        if (file) return StagingFile{std::move(candidate), std::move(*file)};
        if (file.error().kind == IoErrorKind::AlreadyExists) continue;
        return fail_with(file.error(), "create transactional draft file", candidate);
    }
    return std::unexpected(
        IoError{IoErrorKind::AlreadyExists, "could not allocate a unique transactional draft file"});
}

}  // namespace tarvine::desktop::drafts
