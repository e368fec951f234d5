#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdlib>

#include "drafts/api.hpp"
#include "drafts/identity.hpp"
#include "drafts/known_folders.hpp"
#include "drafts/meta.hpp"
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

void set_mtime(const path& p, long seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(lutimes(p.c_str(), times), 0);
}

class Drafts : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
        root = drafts_root();
        ASSERT_EQ(root, tmp / "Tarvine/projects");
    }

    path add_draft(std::string_view id, std::optional<std::string_view> name, long mtime) {
        const path dir = root / std::string(id);
        std::filesystem::create_directories(dir);
        write_file(dir / "project.tarvine", "{}");
        if (name) write_file(dir / "meta.json", R"({"name":")" + std::string(*name) + R"("})");
        set_mtime(dir / "project.tarvine", mtime);
        return dir / "project.tarvine";
    }

    std::vector<std::string> names_listed() {
        std::vector<std::string> out;
        for (const auto& e : list().value()) out.push_back(e.name);
        return out;
    }

    TempDir tmp;
    path root;
};

TEST_F(Drafts, ListingWithoutARootIsEmptyAndCreatesNothing) {
    EXPECT_TRUE(list().value().empty());
    EXPECT_TRUE(list_drafts().empty());
    EXPECT_FALSE(std::filesystem::exists(tmp / "Tarvine"));
}

TEST_F(Drafts, ListingIsNewestFirstAndSkipsWhatIsNotADraft) {
    const path old_one = add_draft("1-0", "Old", 1000);
    const path newest = add_draft("2-0", "Newest", 3000);
    const path tie_b = add_draft("b-0", std::nullopt, 2000);
    const path tie_a = add_draft("a-0", "Tie A", 2000);

    // None of these is listed.
    std::filesystem::create_directories(root / "3-0");  // no project file
    std::filesystem::create_directories(root / "4-0/project.tarvine");  // project is a folder
    std::filesystem::create_directories(root / "5-0");
    std::filesystem::create_symlink(old_one, root / "5-0/project.tarvine");  // project is a link
    std::filesystem::create_directories(root / "6-0");
    ASSERT_EQ(mkfifo((root / "6-0/project.tarvine").c_str(), 0600), 0);  // project is a FIFO
    add_draft("A-0", "Upper", 4000);
    add_draft("01-0", "Padded", 4000);
    add_draft(".tarvine-delete-1f-1-0", "Tombstone", 4000);
    add_draft("7-0\xff", "Not UTF-8", 4000);
    write_file(root / "8-0", "a plain file");
    const path outside = tmp / "outside/9-0";
    std::filesystem::create_directories(outside);
    write_file(outside / "project.tarvine", "{}");
    std::filesystem::create_directory_symlink(outside, root / "9-0");  // a linked draft folder

    const auto entries = list().value();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].project_path, newest);
    EXPECT_EQ(entries[0].name, "Newest");
    EXPECT_EQ(entries[1].project_path, tie_a);
    EXPECT_EQ(entries[2].project_path, tie_b);
    EXPECT_EQ(entries[2].name, "Untitled project");
    EXPECT_EQ(entries[3].project_path, old_one);
    EXPECT_EQ(entries[3].modified, std::chrono::sys_seconds(std::chrono::seconds(1000)));
    EXPECT_EQ(list_drafts(), entries);
}

TEST_F(Drafts, ListingKeepsTheRootFormPassedIn) {
    add_draft("1-0", "One", 1000);
    const auto entries = scan_drafts(root.native() + "/").value();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].project_path.native(), root.native() + "/1-0/project.tarvine");
}

TEST_F(Drafts, ListingFailures) {
    add_draft("1-0", "One", 1000);
    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "read_dir") return EACCES;
        return std::nullopt;
    };
    const path canonical = std::filesystem::canonical(root);
    EXPECT_EQ(list(fs).error().message, "read draft root '" + canonical.native() + "': Permission denied");

    std::filesystem::rename(root, tmp / "Tarvine/moved");
    std::filesystem::create_directory_symlink(tmp / "Tarvine/moved", root);
    const auto linked = list();
    EXPECT_EQ(linked.error().message, "draft root must not be a symlink: '" + root.native() + "'");
    LogCapture log;
    EXPECT_TRUE(list_drafts().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "draft listing failed error=\"draft root must not be a symlink: '" + root.native() + "'\"");
    EXPECT_EQ(list_names(tmp / "Tarvine/moved"), std::vector<std::string>{"1-0"});
}

TEST_F(Drafts, CreateMakesTheRootAndAnEmptyDraft) {
    const auto nd = create_draft_dir(root);
    ASSERT_TRUE(nd.has_value()) << nd.error().message;
    const std::string id = parse_project_path(root, nd->project_path).value();
    EXPECT_TRUE(is_draft_id(id));
    EXPECT_EQ(nd->project_path, root / id / "project.tarvine");
    EXPECT_TRUE(paths_equal(nd->root, std::filesystem::canonical(root)));
    EXPECT_TRUE(paths_equal(nd->dir, std::filesystem::canonical(root / id)));
    EXPECT_TRUE(list_names(nd->dir).empty());
    // An empty draft is not listed until its project is saved.
    EXPECT_TRUE(list().value().empty());

    const auto second = session::draft_path();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, nd->project_path);
    EXPECT_EQ(list_names(root).size(), 2u);
}

TEST_F(Drafts, CreateRemovesTheFolderWhenItsChecksFail) {
    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path& p) -> std::optional<int> {
        if (op == "canonicalize" && is_draft_id(p.filename().native())) return EIO;
        return std::nullopt;
    };
    const auto nd = create_draft_dir(root, fs);
    ASSERT_FALSE(nd.has_value());
    EXPECT_TRUE(nd.error().message.starts_with("canonicalize draft directory '")) << nd.error().message;
    EXPECT_TRUE(list_names(root).empty());

    fs.fail_when = [](std::string_view op, const path& p) -> std::optional<int> {
        if (op == "canonicalize" && is_draft_id(p.filename().native())) return EIO;
        if (op == "remove_dir") return EBUSY;
        return std::nullopt;
    };
    LogCapture log;
    ASSERT_FALSE(create_draft_dir(root, fs).has_value());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("failed to clean an uninitialized draft directory path=\"" +
                                           std::filesystem::canonical(root).native() + "/"))
        << log.lines()[0];
    EXPECT_TRUE(log.lines()[0].ends_with("error=\"Device or resource busy\"")) << log.lines()[0];

    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "create_dir") return ENOSPC;
        return std::nullopt;
    };
    const auto full = create_draft_dir(root, fs);
    EXPECT_EQ(full.error().kind, IoErrorKind::StorageFull);
    EXPECT_TRUE(full.error().message.starts_with("create draft directory '")) << full.error().message;
}

TEST_F(Drafts, ImportCopiesTheBytesAndNamesTheDraftAfterTheFile) {
    std::string content;
    for (int i = 0; i < 20000; ++i) content.push_back(static_cast<char>(i * 7));
    const path source = tmp / "Holiday.final.tarvine";
    write_file(source, content);

    const auto imported = import_project(source);
    ASSERT_TRUE(imported.has_value()) << imported.error().message;
    const std::string id = draft_id_of_project(*imported).value();
    EXPECT_EQ(read_file(*imported), content);
    EXPECT_EQ(read_file(root / id / "meta.json"), R"({"name":"Holiday.final"})");
    EXPECT_EQ(list_names(root / id), (std::vector<std::string>{"meta.json", "project.tarvine"}));
    ASSERT_EQ(list().value().size(), 1u);
    EXPECT_EQ(list().value()[0].name, "Holiday.final");
    EXPECT_EQ(read_file(source), content);

    const path dotted = tmp / ".tarvine";
    write_file(dotted, "{}");
    const auto hidden = import_project(dotted).value();
    EXPECT_EQ(read_file(hidden.parent_path() / "meta.json"), R"({"name":".tarvine"})");
}

TEST_F(Drafts, ImportRefusesWhatIsNotARegularFileWithoutBlocking) {
    const path fifo = tmp / "pipe.tarvine";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const path folder = tmp / "folder.tarvine";
    std::filesystem::create_directory(folder);
    const path real = tmp / "real.tarvine";
    write_file(real, "{}");
    const path link = tmp / "link.tarvine";
    std::filesystem::create_symlink(real, link);

    for (const path& source : {fifo, folder, link, path("/dev/zero"), path("/dev/null")}) {
        const auto got = import_project(source);
        ASSERT_FALSE(got.has_value()) << source;
        EXPECT_EQ(got.error().kind, IoErrorKind::InvalidInput) << source;
        EXPECT_EQ(got.error().message, "import source is not a regular file: '" + source.native() + "'");
    }
    const auto missing = import_project(tmp / "missing.tarvine");
    EXPECT_EQ(missing.error().message,
              "open import source '" + (tmp / "missing.tarvine").native() + "': No such file or directory");
    // Nothing was created for any of them.
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(Drafts, ImportCleansUpAfterAFailedCopy) {
    add_draft("1-0", "Existing", 1000);
    const auto before = list().value();
    const path source = tmp / "Trip.tarvine";
    write_file(source, std::string(30000, 'x'));

    FaultyFileSystem fs;
    int reads = 0;
    fs.fail_when = [&](std::string_view op, const path&) -> std::optional<int> {
        if (op == "read" && ++reads == 2) return EIO;
        return std::nullopt;
    };
    LogCapture log;
    const auto got = import_project(root, source, fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::Other);
    EXPECT_TRUE(got.error().message.starts_with("copy imported project '")) << got.error().message;
    EXPECT_NE(got.error().message.find("/.project-import-"), std::string::npos) << got.error().message;
    EXPECT_TRUE(got.error().message.ends_with(".tmp': Input/output error")) << got.error().message;
    EXPECT_EQ(list_names(root), std::vector<std::string>{"1-0"});
    EXPECT_EQ(list().value(), before);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Drafts, ImportCleanupFailuresAreLogged) {
    const path source = tmp / "Trip.tarvine";
    write_file(source, "{}");
    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path& p) -> std::optional<int> {
        if (op == "sync") return EIO;
        if (op == "remove_file" && p.filename().native().starts_with(".project-import-")) return EACCES;
        if (op == "rename_noreplace" && is_draft_id(p.filename().native())) return EACCES;
        return std::nullopt;
    };
    LogCapture log;
    const auto got = import_project(root, source, fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_TRUE(got.error().message.starts_with("sync imported project '")) << got.error().message;
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("failed to remove a staged import file path=\"")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("failed to clean draft after import failure path=\"")) << lines[1];
    EXPECT_NE(lines[1].find("error=\"rename draft to tombstone '"), std::string::npos) << lines[1];
}

TEST_F(Drafts, ImportRefusesAProjectFileThatAppearedBeforePublication) {
    const path source = tmp / "Trip.tarvine";
    write_file(source, "new");
    FaultyFileSystem fs;
    path planted;
    // A project file written into the new draft before the import publishes
    // its copy is never replaced: the import fails and its half-made draft is
    // cleaned up.
    fs.after = [&](std::string_view op, const path& p) {
        if (op == "create_exclusive" && p.filename().native().starts_with(".project-import-")) {
            planted = p.parent_path() / "project.tarvine";
            write_file(planted, "theirs");
        }
    };
    const auto got = import_project(root, source, fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::AlreadyExists);
    EXPECT_TRUE(got.error().message.starts_with("project destination unexpectedly exists: '" + root.native() + "/"))
        << got.error().message;
    EXPECT_TRUE(list_names(root).empty());
}

TEST_F(Drafts, ALinkedRootIsNeverWrittenThrough) {
    const path real = tmp / "elsewhere";
    std::filesystem::create_directories(real / "1-0");
    write_file(real / "1-0/project.tarvine", "theirs");
    std::filesystem::create_directories(root.parent_path());
    std::filesystem::create_directory_symlink(real, root);
    const path source = tmp / "Trip.tarvine";
    write_file(source, "{}");
    const std::string refused = "draft root must not be a symlink: '" + root.native() + "'";

    EXPECT_EQ(create_draft_dir(root).error().message, refused);
    EXPECT_EQ(session::draft_path().error().message, refused);
    EXPECT_EQ(import_project(source).error().message, refused);
    EXPECT_EQ(publish_meta(root, root / "1-0/project.tarvine", "Mine").error().message, refused);
    EXPECT_EQ(list().error().message, refused);
    LogCapture log;
    delete_draft(root / "1-0/project.tarvine");
    EXPECT_EQ(log.lines().size(), 1u);

    EXPECT_EQ(list_names(real), std::vector<std::string>{"1-0"});
    EXPECT_EQ(list_names(real / "1-0"), std::vector<std::string>{"project.tarvine"});
    EXPECT_EQ(read_file(real / "1-0/project.tarvine"), "theirs");
}

TEST_F(Drafts, DeleteRemovesTheDraft) {
    const path project = add_draft("1-0", "One", 1000);
    add_draft("2-0", "Two", 2000);
    LogCapture log;
    delete_draft(project);
    EXPECT_EQ(list_names(root), std::vector<std::string>{"2-0"});
    // Already gone: silent.
    delete_draft(project);
    std::filesystem::remove_all(root);
    delete_draft(project);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Drafts, DeleteRefusesAndLogs) {
    const path victim_dir = tmp / "victim";
    std::filesystem::create_directories(victim_dir);
    write_file(victim_dir / "project.tarvine", "precious");
    const path real_project = add_draft("1-0", "One", 1000);

    struct Case {
        std::function<void()> arrange;
        path project_path;
        std::string error;
    };
    const path bad = root / "1-0/Project.tarvine";
    const Case cases[] = {
        {[] {}, bad, "invalid draft project path '" + bad.native() + "': filename must be exactly project.tarvine"},
        {[&] {
             std::filesystem::remove(real_project);
             std::filesystem::create_symlink(victim_dir / "project.tarvine", real_project);
         },
         real_project, "draft project file must not be a symlink: '" + real_project.native() + "'"},
        {[&] { std::filesystem::create_directory_symlink(victim_dir, root / "2-0"); }, root / "2-0/project.tarvine",
         "draft directory must not be a symlink: '" + (std::filesystem::canonical(root) / "2-0").native() + "'"},
    };
    for (const auto& c : cases) {
        c.arrange();
        LogCapture log;
        delete_draft(c.project_path);
        ASSERT_EQ(log.lines().size(), 1u) << c.error;
        EXPECT_EQ(log.lines()[0], "draft deletion refused or failed project=\"" + c.project_path.native() +
                                      "\" error=\"" + c.error + "\"");
        EXPECT_EQ(read_file(victim_dir / "project.tarvine"), "precious");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(root / "1-0")));
    }

    // A linked root: the draft behind it stays.
    const path moved = tmp / "moved-root";
    std::filesystem::rename(root, moved);
    std::filesystem::create_directory_symlink(moved, root);
    LogCapture log;
    delete_draft(real_project);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("draft root must not be a symlink"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(moved / "1-0/project.tarvine")));
}

}  // namespace
}  // namespace tarvine::desktop::drafts
