#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "drafts/identity.hpp"
#include "drafts/meta.hpp"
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

TEST(MetaJson, Writing) {
    struct Case {
        std::string name;
        std::string json;
    };
    const Case cases[] = {
        {"Trip", R"({"name":"Trip"})"},
        {"", R"({"name":""})"},
        {"say \"hi\" \\ bye", R"({"name":"say \"hi\" \\ bye"})"},
        {"\b\t\n\f\r", R"({"name":"\b\t\n\f\r"})"},
        {std::string("\x01\x0b\x1f\x7f", 4), "{\"name\":\"\\u0001\\u000b\\u001f\x7f\"}"},
        {std::string("a\0b", 3), R"({"name":"a\u0000b"})"},
        {"caf\xC3\xA9 \xF0\x9F\x8E\xAC /", "{\"name\":\"caf\xC3\xA9 \xF0\x9F\x8E\xAC /\"}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DraftMeta::to_json(c.name).value(), c.json);
        // What is written reads back as the same name.
        EXPECT_EQ(parse_meta_json(c.json).value(), c.name) << c.json;
    }
    EXPECT_FALSE(DraftMeta::to_json("bad \xff").has_value());
}

TEST(MetaJson, Reading) {
    struct Case {
        std::string json;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {R"({"name":"Trip"})", "Trip"},
        {" \t\r\n{ \"name\" : \"Trip\" } \r\n\t ", "Trip"},
        {R"({"v":1,"name":"Trip","extra":{"name":5,"x":[1,{"name":null}]}})", "Trip"},
        {R"({"name":"\u00e9\ud83c\udfac"})", "\xC3\xA9\xF0\x9F\x8E\xAC"},
        {R"({"other":"Trip"})", std::nullopt},
        {R"({"name":"a","name":"b"})", std::nullopt},
        {R"({"name":5})", std::nullopt},
        {R"({"name":null})", std::nullopt},
        {R"({"name":["Trip"]})", std::nullopt},
        {R"({"name":{"x":1}})", std::nullopt},
        {R"({"name":"Trip"} x)", std::nullopt},
        {R"({"name":"Trip"}{})", std::nullopt},
        {"{\"name\":\"Trip\"}\f", std::nullopt},
        {R"(["Trip"])", std::nullopt},
        {R"("Trip")", std::nullopt},
        {"\xEF\xBB\xBF{\"name\":\"Trip\"}", std::nullopt},
        {"{\"name\":\"bad \xff\"}", std::nullopt},
        {R"({"name":"Trip",})", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_meta_json(c.json), c.name) << c.json;
    }
}

TEST(MetaJson, NameCutKeepsWholeCharacters) {
    const std::string e_acute = "\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string text;
        std::size_t kept;
    };
    const Case cases[] = {
        {std::string(600, 'a'), 512},
        {std::string(512, 'a'), 512},
        {std::string(511, 'a') + e_acute, 511},
        {std::string(510, 'a') + e_acute + "b", 512},
        {std::string(510, 'a') + euro, 510},
        {std::string(509, 'a') + euro + "zz", 512},
        {"short", 5},
    };
    for (const auto& c : cases) {
        const std::string cut = truncate_utf8(c.text);
        EXPECT_EQ(cut, c.text.substr(0, c.kept)) << c.text.size();
    }
}

class MetaFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp / "projects";
        dir = root / "1-0";
        std::filesystem::create_directories(dir);
        project = dir / "project.tarvine";
    }

    void expect_no_leftovers() const {
        for (const auto& name : list_names(dir)) {
            EXPECT_TRUE(name == "meta.json" || name == "project.tarvine") << name;
        }
    }

    TempDir tmp;
    path root;
    path dir;
    path project;
};

TEST_F(MetaFiles, ReadFallsBackOnEveryUnusableFile) {
    EXPECT_EQ(read_meta(dir), "Untitled project");

    const path meta = dir / "meta.json";
    write_file(meta, R"({"name":"Trip"})");
    EXPECT_EQ(read_meta(dir), "Trip");

    // 8192 bytes are allowed, 8193 are not.
    std::string padded = R"({"name":"Trip"})";
    padded.resize(8192, ' ');
    write_file(meta, padded);
    EXPECT_EQ(read_meta(dir), "Trip");
    write_file(meta, padded + " ");
    EXPECT_EQ(read_meta(dir), "Untitled project");

    write_file(meta, R"({"name":"   "})");
    EXPECT_EQ(read_meta(dir), "Untitled project");
    write_file(meta, "{\"name\":\"\xE3\x80\x80\\t\xC2\xA0\"}");
    EXPECT_EQ(read_meta(dir), "Untitled project");
    write_file(meta, R"({"name":"  Trip  "})");
    EXPECT_EQ(read_meta(dir), "  Trip  ");
    write_file(meta, R"({"name":")" + std::string(600, 'n') + R"("})");
    EXPECT_EQ(read_meta(dir), std::string(512, 'n'));

    // A link to a valid file elsewhere is not read.
    const path elsewhere = tmp / "elsewhere.json";
    write_file(elsewhere, R"({"name":"Elsewhere"})");
    std::filesystem::remove(meta);
    std::filesystem::create_symlink(elsewhere, meta);
    EXPECT_EQ(read_meta(dir), "Untitled project");

    std::filesystem::remove(meta);
    std::filesystem::create_directory(meta);
    EXPECT_EQ(read_meta(dir), "Untitled project");

    // A FIFO with no writer would block an open for reading forever.
    std::filesystem::remove(meta);
    ASSERT_EQ(mkfifo(meta.c_str(), 0600), 0);
    EXPECT_EQ(read_meta(dir), "Untitled project");
}

TEST_F(MetaFiles, ReadDoesNotBlockOnAFileSwappedForAFifo) {
    write_file(dir / "meta.json", R"({"name":"Trip"})");
    FaultyFileSystem fs;
    // Swapped for a FIFO between the inspection and the open: the descriptor's
    // own type is checked again.
    fs.after = [&](std::string_view op, const path& p) {
        if (op == "lstat" && p == dir / "meta.json") {
            std::filesystem::remove(p);
            mkfifo(p.c_str(), 0600);
        }
    };
    EXPECT_EQ(read_meta(dir, fs), "Untitled project");
}

TEST_F(MetaFiles, PublishWritesExactBytes) {
    std::filesystem::create_directories(root);
    ASSERT_TRUE(publish_meta(root, project, "Trip").has_value());
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"Trip"})");
    EXPECT_FALSE(std::filesystem::exists(project));  // the project file need not exist yet

    write_file(project, "{}");
    ASSERT_TRUE(publish_meta(root, project, std::string(600, 'x')).has_value());
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":")" + std::string(512, 'x') + R"("})");
    ASSERT_TRUE(publish_meta(root, project, "   ").has_value());
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"   "})");
    EXPECT_EQ(read_meta(dir), "Untitled project");
    expect_no_leftovers();
}

TEST_F(MetaFiles, PublishRefusals) {
    const path victim = tmp / "victim";
    write_file(victim, "precious");
    struct Case {
        std::function<void()> arrange;
        path project_path;
        IoErrorKind kind;
        std::string message;
    };
    const path outside = tmp / "other/1-0/project.tarvine";
    const Case cases[] = {
        {[] {}, outside, IoErrorKind::InvalidInput,
         "invalid draft project path '" + outside.native() + "': path must be exactly root/draft-id/project.tarvine"},
        {[&] { std::filesystem::create_symlink(victim, dir / "meta.json"); }, project, IoErrorKind::PermissionDenied,
         "draft metadata file must not be a symlink: '" + (dir / "meta.json").native() + "'"},
        {[&] { std::filesystem::create_symlink(victim, project); }, project, IoErrorKind::PermissionDenied,
         "draft project file must not be a symlink: '" + project.native() + "'"},
        {[&] { std::filesystem::create_directory(dir / "meta.json"); }, project, IoErrorKind::InvalidInput,
         "draft metadata path is not a regular file: '" + (dir / "meta.json").native() + "'"},
        {[&] { std::filesystem::remove_all(dir); }, project, IoErrorKind::NotFound,
         "draft directory does not exist: '" + project.native() + "'"},
        {[&] { std::filesystem::remove_all(root); }, project, IoErrorKind::NotFound,
         "draft root does not exist: '" + root.native() + "'"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(dir);
        c.arrange();
        const auto got = publish_meta(root, c.project_path, "Trip");
        ASSERT_FALSE(got.has_value()) << c.message;
        EXPECT_EQ(got.error().kind, c.kind);
        EXPECT_EQ(got.error().message, c.message);
        EXPECT_EQ(read_file(victim), "precious");
        if (std::filesystem::is_directory(dir)) {
            for (const auto& name : list_names(dir)) EXPECT_FALSE(name.starts_with(".meta-write-")) << name;
        }
    }
}

TEST_F(MetaFiles, WriteMetaLogsItsFailure) {
    setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
    LogCapture log;
    write_meta("/nowhere/1-0/project.tarvine", "Trip");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "draft meta write failed project=\"/nowhere/1-0/project.tarvine\" error=\"invalid draft project "
              "path '/nowhere/1-0/project.tarvine': path must be exactly root/draft-id/project.tarvine\"");

    const path real_root = tmp / "Tarvine/projects";
    std::filesystem::create_directories(real_root / "1-0");
    write_meta(real_root / "1-0/project.tarvine", "Trip");
    EXPECT_EQ(read_file(real_root / "1-0/meta.json"), R"({"name":"Trip"})");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MetaFiles, FailedWriteRemovesTheStagingFileAndKeepsTheOldMeta) {
    write_file(dir / "meta.json", R"({"name":"Old"})");
    FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "write") return ENOSPC;
        return std::nullopt;
    };
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::StorageFull);
    EXPECT_TRUE(got.error().message.starts_with("write draft metadata '" + dir.native() + "/.meta-write-"));
    EXPECT_TRUE(got.error().message.ends_with(".tmp': No space left on device")) << got.error().message;
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"Old"})");
    expect_no_leftovers();

    // When even the staging file cannot be removed, that is logged.
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "sync") return EIO;
        if (op == "remove_file") return EACCES;
        return std::nullopt;
    };
    LogCapture log;
    EXPECT_EQ(publish_meta(root, project, "New", fs).error().kind, IoErrorKind::Other);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with("failed to remove a staged metadata file path=\"" + dir.native() +
                                           "/.meta-write-"))
        << log.lines()[0];
    EXPECT_TRUE(log.lines()[0].ends_with("error=\"Permission denied\"")) << log.lines()[0];
}

TEST_F(MetaFiles, DraftFolderSwappedForALinkBeforePublishingIsNotWrittenInto) {
    write_file(dir / "meta.json", R"({"name":"Old"})");
    const path elsewhere = tmp / "elsewhere";
    FaultyFileSystem fs;
    // While the staged file is flushed, the draft folder is moved away and a
    // link to it takes its place.
    fs.after = [&](std::string_view op, const path&) {
        if (op == "sync") {
            std::filesystem::rename(dir, elsewhere);
            std::filesystem::create_directory_symlink(elsewhere, dir);
        }
    };
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "draft directory must not be a symlink: '" + dir.native() + "'");
    EXPECT_EQ(read_file(elsewhere / "meta.json"), R"({"name":"Old"})");

    std::filesystem::remove(dir);
    std::filesystem::rename(elsewhere, dir);
    fs.after = [&](std::string_view op, const path&) {
        if (op == "sync") std::filesystem::remove_all(dir);
    };
    EXPECT_EQ(publish_meta(root, project, "New", fs).error().message,
              "draft directory disappeared before metadata publication: '" + project.native() + "'");
}

// The branches taken when the plain rename over "meta.json" is refused.
class MetaFallback : public MetaFiles {
protected:
    void SetUp() override {
        MetaFiles::SetUp();
        write_file(dir / "meta.json", R"({"name":"Old"})");
    }

    // Fails the replacing rename, and the no-replace renames whose source
    // file name starts with one of the given prefixes.
    void refuse(std::vector<std::string> noreplace_from, std::optional<int> remove_error = std::nullopt) {
        fs.fail_when = [noreplace_from, remove_error](std::string_view op, const path& p) -> std::optional<int> {
            if (op == "rename") return EBUSY;
            if (op == "rename_noreplace") {
                for (const auto& prefix : noreplace_from) {
                    if (p.filename().native().starts_with(prefix)) return EACCES;
                }
            }
            if (op == "remove_file" && p.filename().native().starts_with(".meta-backup-")) return remove_error;
            return std::nullopt;
        };
    }

    std::vector<std::string> backups() const {
        std::vector<std::string> out;
        for (const auto& name : list_names(dir)) {
            if (name.starts_with(".meta-backup-")) out.push_back(name);
        }
        return out;
    }

    FaultyFileSystem fs;
};

TEST_F(MetaFallback, BacksUpPublishesAndRemovesTheBackup) {
    refuse({});
    ASSERT_TRUE(publish_meta(root, project, "New", fs).has_value());
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"New"})");
    expect_no_leftovers();
}

TEST_F(MetaFallback, BackupMoveRefusedLeavesTheOldFile) {
    refuse({"meta.json"});
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(got.error().message,
              "atomic metadata replacement failed (Device or resource busy); moving the existing metadata to a "
              "rollback backup also failed: Permission denied; the existing metadata was left in place");
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"Old"})");
    expect_no_leftovers();
}

TEST_F(MetaFallback, PublishRefusedRestoresTheOldFile) {
    refuse({".meta-write-"});
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(got.error().message,
              "could not publish replacement metadata after backing up the existing file: publish replacement "
              "metadata '" + (dir / "meta.json").native() + "': Permission denied; the original metadata was restored");
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"Old"})");
    expect_no_leftovers();
}

TEST_F(MetaFallback, RestoreRefusedKeepsTheOldContentAtTheBackup) {
    refuse({".meta-write-", ".meta-backup-"});
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    const auto kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    const std::string d = (dir / "meta.json").native();
    EXPECT_EQ(got.error().message,
              "could not publish replacement metadata after backing up the existing file: publish replacement "
              "metadata '" + d + "': Permission denied; restoring the original metadata failed: restore metadata "
              "rollback backup '" + d + "': Permission denied; the original metadata was retained at '" +
                  (dir / kept[0]).native() + "'");
    EXPECT_FALSE(std::filesystem::exists(dir / "meta.json"));
    EXPECT_EQ(read_file(dir / kept[0]), R"({"name":"Old"})");
    EXPECT_EQ(read_meta(dir), "Untitled project");
}

TEST_F(MetaFallback, BackupLeftBehindIsLoggedAndTheWriteSucceeds) {
    refuse({}, EACCES);
    LogCapture log;
    ASSERT_TRUE(publish_meta(root, project, "New", fs).has_value());
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"New"})");
    const auto kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(dir / kept[0]), R"({"name":"Old"})");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "metadata committed but rollback backup cleanup failed path=\"" +
                                  (dir / kept[0]).native() + "\" error=\"remove metadata rollback backup '" +
                                  (dir / kept[0]).native() + "': Permission denied\"");
}

TEST_F(MetaFallback, FirstWriteWithNoDestinationReportsTheRename) {
    std::filesystem::remove(dir / "meta.json");
    refuse({});
    const auto got = publish_meta(root, project, "New", fs);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, IoErrorKind::Other);
    EXPECT_EQ(got.error().message, "publish draft metadata with atomic rename '" + (dir / "meta.json").native() +
                                       "': Device or resource busy");
    EXPECT_TRUE(list_names(dir).empty());
}

TEST_F(MetaFallback, ReplaceChecksItsArguments) {
    write_file(tmp / "staged", "x");
    EXPECT_EQ(atomic_replace_meta(tmp / "staged", dir / "meta.json").error().message,
              "metadata temporary file is not beside its destination: '" + (tmp / "staged").native() + "'");
    EXPECT_EQ(atomic_replace_meta(dir / ".meta-write-x.tmp", dir / "meta.json").error().message,
              "metadata temporary file does not exist: '" + (dir / ".meta-write-x.tmp").native() + "'");
    std::filesystem::create_symlink(tmp / "staged", dir / "linked.tmp");
    const auto linked = atomic_replace_meta(dir / "linked.tmp", dir / "meta.json");
    EXPECT_EQ(linked.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(linked.error().message,
              "metadata temporary file must not be a symlink: '" + (dir / "linked.tmp").native() + "'");
    EXPECT_EQ(read_file(dir / "meta.json"), R"({"name":"Old"})");
}

}  // namespace
}  // namespace tarvine::desktop::drafts
