#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "drafts/fs_ops.hpp"
#include "drafts/identity.hpp"
#include "drafts/paths.hpp"
#include "test_support.hpp"

namespace tarvine::desktop::drafts {
namespace {

using std::filesystem::path;
using testing::FaultyFileSystem;
using testing::LogCapture;
using testing::TempDir;
using testing::list_names;
using testing::read_file;
using testing::write_file;

class FsOps : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp / "data/Tarvine/projects";
        std::filesystem::create_directories(root);
        canonical_root = check_root(root).value().value();
    }

    path make_draft(std::string_view id, std::optional<std::string_view> project = "{}") {
        const path dir = canonical_root / std::string(id);
        std::filesystem::create_directory(dir);
        if (project) write_file(dir / "project.tarvine", *project);
        return dir;
    }

    TempDir tmp;
    path root;
    path canonical_root;
};

TEST_F(FsOps, RootChecks) {
    EXPECT_EQ(check_root(tmp / "missing").value(), std::nullopt);

    const path outside = tmp / "outside";
    std::filesystem::create_directory(outside);
    write_file(outside / "keep", "x");
    const path link = tmp / "linked-root";
    std::filesystem::create_directory_symlink(outside, link);
    const auto linked = check_root(link);
    ASSERT_FALSE(linked.has_value());
    EXPECT_EQ(linked.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(linked.error().message, "draft root must not be a symlink: '" + link.native() + "'");
    EXPECT_FALSE(ensure_root(link).has_value());
    EXPECT_EQ(list_names(outside), std::vector<std::string>{"keep"});

    write_file(tmp / "plain", "x");
    const auto file = check_root(tmp / "plain");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(file.error().message, "draft root is not a directory: '" + (tmp / "plain").native() + "'");

    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "lstat") return EACCES;
        return std::nullopt;
    };
    EXPECT_EQ(check_root(root, fs).error().message,
              "inspect draft root '" + root.native() + "': Permission denied");
}

TEST_F(FsOps, EnsureRootCreatesParentsAndUnchangedCheckComparesCanonicalForms) {
    const path fresh = tmp / "a/b/c/projects";
    const auto made = ensure_root(fresh);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_TRUE(std::filesystem::is_directory(fresh));
    EXPECT_TRUE(paths_equal(*made, std::filesystem::canonical(fresh)));

    EXPECT_TRUE(check_root_unchanged(fresh, *made).has_value());
    EXPECT_TRUE(check_root_unchanged(fresh.native() + "/", made->native() + "//").has_value());

    const auto changed = check_root_unchanged(fresh, canonical_root);
    EXPECT_EQ(changed.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(changed.error().message, "draft root changed during the operation: '" + fresh.native() + "'");

    std::filesystem::remove(fresh);
    const auto gone = check_root_unchanged(fresh, *made);
    EXPECT_EQ(gone.error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(gone.error().message, "draft root disappeared during the operation: '" + fresh.native() + "'");

    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "create_dir_all") return EROFS;
        return std::nullopt;
    };
    EXPECT_EQ(ensure_root(fresh, fs).error().message,
              "create draft root '" + fresh.native() + "': Read-only file system");
}

TEST_F(FsOps, DraftDirChecks) {
    EXPECT_EQ(check_draft_dir(canonical_root, "1-0").value(), std::nullopt);
    const path dir = make_draft("1-0");
    EXPECT_TRUE(paths_equal(check_draft_dir(canonical_root, "1-0").value().value(), dir));

    // A link to a real draft elsewhere is refused, and nothing behind it is
    // touched.
    const path elsewhere = tmp / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    write_file(elsewhere / "project.tarvine", "mine");
    std::filesystem::create_directory_symlink(elsewhere, canonical_root / "2-0");
    const auto linked = check_draft_dir(canonical_root, "2-0");
    EXPECT_EQ(linked.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(linked.error().message,
              "draft directory must not be a symlink: '" + (canonical_root / "2-0").native() + "'");
    EXPECT_EQ(read_file(elsewhere / "project.tarvine"), "mine");

    write_file(canonical_root / "3-0", "file");
    const auto file = check_draft_dir(canonical_root, "3-0");
    EXPECT_EQ(file.error().kind, IoErrorKind::InvalidInput);
    EXPECT_EQ(file.error().message, "draft path is not a directory: '" + (canonical_root / "3-0").native() + "'");

    // A canonical form that lands somewhere else (a bind mount or a rename
    // race) is caught by the parent comparison.
    const path other = elsewhere;
    struct Moved : FaultyFileSystem {
        path target;
        std::expected<path, IoError> canonicalize(const path&) const override { return target; }
    } moved;
    moved.target = other;
    const auto escaped = check_draft_dir(canonical_root, "1-0", moved);
    EXPECT_EQ(escaped.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(escaped.error().message,
              "draft directory is not directly under the draft root: '" + dir.native() + "'");
}

TEST_F(FsOps, ProjectAndMetaFileChecks) {
    const path dir = make_draft("1-0", std::nullopt);
    EXPECT_FALSE(check_project_file(dir).value());
    EXPECT_TRUE(check_meta_file(dir).has_value());

    write_file(dir / "project.tarvine", "{}");
    write_file(dir / "meta.json", "{}");
    EXPECT_TRUE(check_project_file(dir).value());
    EXPECT_TRUE(check_meta_file(dir).has_value());

    const path victim = tmp / "victim.json";
    write_file(victim, "precious");
    std::filesystem::remove(dir / "project.tarvine");
    std::filesystem::remove(dir / "meta.json");
    std::filesystem::create_symlink(victim, dir / "project.tarvine");
    std::filesystem::create_symlink(victim, dir / "meta.json");
    EXPECT_EQ(check_project_file(dir).error().message,
              "draft project file must not be a symlink: '" + (dir / "project.tarvine").native() + "'");
    EXPECT_EQ(check_meta_file(dir).error().message,
              "draft metadata file must not be a symlink: '" + (dir / "meta.json").native() + "'");
    EXPECT_EQ(check_meta_file(dir).error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(read_file(victim), "precious");

    std::filesystem::remove(dir / "project.tarvine");
    std::filesystem::remove(dir / "meta.json");
    std::filesystem::create_directory(dir / "project.tarvine");
    ASSERT_EQ(mkfifo((dir / "meta.json").c_str(), 0600), 0);
    EXPECT_EQ(check_project_file(dir).error().message,
              "draft project path is not a regular file: '" + (dir / "project.tarvine").native() + "'");
    EXPECT_EQ(check_meta_file(dir).error().message,
              "draft metadata path is not a regular file: '" + (dir / "meta.json").native() + "'");
    EXPECT_EQ(check_meta_file(dir).error().kind, IoErrorKind::InvalidInput);
}

TEST_F(FsOps, TombstoneDeletesWithoutFollowingLinksInside) {
    const path dir = make_draft("1-0");
    const path outside = tmp / "outside";
    std::filesystem::create_directories(outside / "sub");
    write_file(outside / "sub/file", "keep me");
    std::filesystem::create_directories(dir / "nested/deeper");
    write_file(dir / "nested/deeper/x", "x");
    std::filesystem::create_directory_symlink(outside, dir / "nested/link-to-outside");
    std::filesystem::create_symlink(outside / "sub/file", dir / "file-link");

    EXPECT_TRUE(tombstone_draft(canonical_root, dir).value());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir)));
    EXPECT_TRUE(list_names(canonical_root).empty());
    EXPECT_EQ(read_file(outside / "sub/file"), "keep me");

    // Already gone: false, not an error.
    EXPECT_FALSE(tombstone_draft(canonical_root, dir).value());
}

TEST_F(FsOps, TombstoneRefusals) {
    const path dir = make_draft("1-0");
    const auto outside = tombstone_draft(canonical_root, tmp / "1-0");
    EXPECT_EQ(outside.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(outside.error().message,
              "refusing to tombstone a directory outside the draft root: '" + (tmp / "1-0").native() + "'");

    const path target = tmp / "real";
    std::filesystem::create_directory(target);
    std::filesystem::create_directory_symlink(target, canonical_root / "2-0");
    const auto linked = tombstone_draft(canonical_root, canonical_root / "2-0");
    EXPECT_EQ(linked.error().message,
              "draft changed before tombstoning: '" + (canonical_root / "2-0").native() + "'");
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_TRUE(std::filesystem::is_symlink(canonical_root / "2-0"));
    EXPECT_TRUE(std::filesystem::exists(dir / "project.tarvine"));
}

TEST_F(FsOps, TombstoneLeftBehindWhenRemovalFails) {
    const path dir = make_draft("1-0");
    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "remove_tree") return EBUSY;
        return std::nullopt;
    };
    LogCapture log;
    EXPECT_TRUE(tombstone_draft(canonical_root, dir, fs).value());
    const auto names = list_names(canonical_root);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with(".tarvine-delete-" + process_id_hex() + "-")) << names[0];
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "draft deletion committed but tombstone cleanup failed path=\"" +
                                  (canonical_root / names[0]).native() +
                                  "\" error=\"recursively remove draft tombstone '" +
                                  (canonical_root / names[0]).native() + "': Device or resource busy\"");
}

TEST_F(FsOps, TombstoneRaceWithAnotherRemover) {
    const path dir = make_draft("1-0");
    FaultyFileSystem fs;
    // Someone else removes the draft between the inspection and the rename.
    fs.fail_when = [&](std::string_view op, const path&) -> std::optional<int> {
        if (op == "rename_noreplace") {
            std::filesystem::remove_all(dir);
            return ENOENT;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(tombstone_draft(canonical_root, dir, fs).value());

    const path again = make_draft("2-0");
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "rename_noreplace") return ENOENT;
        return std::nullopt;
    };
    const auto still_there = tombstone_draft(canonical_root, again, fs);
    EXPECT_EQ(still_there.error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(still_there.error().message,
              "rename draft to tombstone '" + again.native() + "': No such file or directory");
    EXPECT_TRUE(std::filesystem::exists(again / "project.tarvine"));
}

TEST_F(FsOps, UniqueNameAllocationGivesUpAfter128Attempts) {
    const path dir = make_draft("1-0");
    FaultyFileSystem fs;
    int tombstone_probes = 0;
    int staging_attempts = 0;
    fs.fail_when = [&](std::string_view op, const path&) -> std::optional<int> {
        if (op == "create_exclusive") {
            ++staging_attempts;
            return EEXIST;
        }
        return std::nullopt;
    };
    struct Taken : FaultyFileSystem {
        int* probes = nullptr;
        std::expected<EntryStat, IoError> lstat(const path& p) const override {
            if (p.filename().native().starts_with(".tarvine-delete-")) {
                ++*probes;
                return EntryStat{S_IFDIR, 0, {}};
            }
            return FaultyFileSystem::lstat(p);
        }
    } taken;
    taken.probes = &tombstone_probes;

    const auto tomb = tombstone_draft(canonical_root, dir, taken);
    EXPECT_EQ(tomb.error(), (IoError{IoErrorKind::AlreadyExists, "could not allocate a unique draft tombstone"}));
    EXPECT_EQ(tombstone_probes, 128);
    EXPECT_TRUE(std::filesystem::exists(dir / "project.tarvine"));

    const auto staged = create_transactional_file(dir, "meta-write", fs);
    EXPECT_EQ(staged.error(),
              (IoError{IoErrorKind::AlreadyExists, "could not allocate a unique transactional draft file"}));
    EXPECT_EQ(staging_attempts, 128);
}

TEST_F(FsOps, StagingFileIsExclusiveAndNamed) {
    const path dir = make_draft("1-0");
    auto staged = create_transactional_file(dir, "project-import");
    ASSERT_TRUE(staged.has_value());
    const std::string name = staged->path.filename().native();
    const std::string lead = ".project-import-" + process_id_hex() + "-";
    ASSERT_TRUE(name.starts_with(lead)) << name;
    ASSERT_TRUE(name.ends_with(".tmp")) << name;
    EXPECT_TRUE(is_draft_id(name.substr(lead.size(), name.size() - lead.size() - 4))) << name;
    EXPECT_TRUE(staged->file.valid());
    EXPECT_EQ(staged->path.parent_path(), dir);

    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "create_exclusive") return ENOSPC;
        return std::nullopt;
    };
    const auto full = create_transactional_file(dir, "meta-write", fs);
    EXPECT_EQ(full.error().kind, IoErrorKind::StorageFull);
    EXPECT_TRUE(full.error().message.starts_with("create transactional draft file '" + dir.native() + "/.meta-write-"))
        << full.error().message;
}

TEST_F(FsOps, RemoveTombstoneRefusesOutsideAndLinks) {
    const path outside = tmp / ".tarvine-delete-1-0-0";
    std::filesystem::create_directory(outside);
    EXPECT_EQ(remove_tombstone(canonical_root, outside).error().message,
              "refusing to clean a tombstone outside the draft root: '" + outside.native() + "'");
    const path link = canonical_root / ".tarvine-delete-1-0-1";
    std::filesystem::create_directory_symlink(outside, link);
    EXPECT_EQ(remove_tombstone(canonical_root, link).error().message,
              "draft tombstone is not a real directory: '" + link.native() + "'");
    EXPECT_TRUE(std::filesystem::is_directory(outside));
}

TEST_F(FsOps, CleanupFailedImport) {
    const path dir = make_draft("1-0", std::nullopt);
    write_file(dir / ".project-import-1-2-3.tmp", "half");
    EXPECT_TRUE(cleanup_failed_import(canonical_root, dir).value());
    EXPECT_TRUE(list_names(canonical_root).empty());
    EXPECT_FALSE(cleanup_failed_import(canonical_root, dir).value());

    EXPECT_EQ(cleanup_failed_import(canonical_root, tmp / "1-0").error().message,
              "refusing cleanup outside the canonical draft root: '" + (tmp / "1-0").native() + "'");

    // A project entry that is a link stops the clean-up.
    const path linked = make_draft("2-0", std::nullopt);
    write_file(tmp / "target", "t");
    std::filesystem::create_symlink(tmp / "target", linked / "project.tarvine");
    EXPECT_EQ(cleanup_failed_import(canonical_root, linked).error().kind, IoErrorKind::PermissionDenied);
    EXPECT_TRUE(std::filesystem::is_symlink(linked / "project.tarvine"));
}

}  // namespace
}  // namespace tarvine::desktop::drafts
