#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tarvine/models/template_bundle.hpp"
#include "tarvine/models/template_file.hpp"
#include "template_fixture.hpp"

using namespace tarvine::models;
using namespace tarvine::models::templates;
using tarvine::models::testing::Fixture;
namespace fs = std::filesystem;

namespace {

enum class Kind { File, Dir, Symlink, Hardlink };

struct Member {
    std::string path;
    std::string content;
    Kind kind = Kind::File;
    std::string link;  // target of a symlink or hard link
};

constexpr std::string_view kGoodManifest =
    R"({"format_version": 1, "name": "x", "min_schema_version": 2})";

Member manifest(std::string_view text = kGoodManifest) { return {"bundle.json", std::string(text)}; }

// Writes a tar archive with libarchive's own writer.
void write_tar(const fs::path& path, const std::vector<Member>& members) {
    archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_pax_restricted(a), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.path.c_str());
        switch (m.kind) {
            case Kind::File:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_size(e, static_cast<la_int64_t>(m.content.size()));
                break;
            case Kind::Dir:
                archive_entry_set_filetype(e, AE_IFDIR);
                archive_entry_set_perm(e, 0755);
                break;
            case Kind::Symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_perm(e, 0777);
                archive_entry_set_symlink(e, m.link.c_str());
                break;
            case Kind::Hardlink:
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_perm(e, 0644);
                archive_entry_set_hardlink(e, m.link.c_str());
                break;
        }
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << archive_error_string(a);
        if (m.kind == Kind::File && !m.content.empty()) {
            ASSERT_EQ(archive_write_data(a, m.content.data(), m.content.size()),
                      static_cast<la_ssize_t>(m.content.size()));
        }
        archive_entry_free(e);
    }
    ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        out.push_back(fs::relative(e.path(), dir).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("bundle-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "downloads");
        bundle_ = root_ / "downloads" / "t.tarvineb";
        installed_ = root_ / "templates";
        dest_ = installed_ / "abc";
    }
    void TearDown() override { fs::remove_all(root_); }

    std::expected<fs::path, ModelError> unpack(const BundleFinish& finish = {},
                                               const BundleLimits& limits = {}) {
        return unpack_bundle(bundle_, dest_, finish, limits);
    }

    // What a refused bundle may leave: at most the destination's parent, empty.
    void expect_nothing_left() {
        if (fs::exists(installed_)) {
            EXPECT_EQ(listing(installed_), std::vector<std::string>{});
        }
    }

    fs::path root_, bundle_, installed_, dest_;
};

}  // namespace

TEST(BundleEntryPath, FollowsTheBundleLayout) {
    struct Case {
        std::string_view path;
        bool accepted;
    };
    const Case cases[] = {
        {"bundle.json", true},
        {"template.tarvinet", true},
        {"media", true},
        {"media/", true},
        {"media/a/b.png", true},
        {"media/./b.png", true},
        {"media//b.png", true},
        {"media/../x", false},
        {"media/a/..", false},
        {"./bundle.json", false},
        {"./media/a.png", false},
        {"/media/x", false},
        {"C:/x", false},
        {"Bundle.json", false},
        {"other/x", false},
        {"media/.hidden", false},
        {"bundle.json/x", false},
        {"", false},
        {"/", false},
        {".", false},
        {"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accepted_entry_path(c.path).has_value(), c.accepted) << c.path;
    }
    const auto dotted = accepted_entry_path("media/./b.png");
    ASSERT_TRUE(dotted);
    EXPECT_EQ(*dotted, (std::vector<std::string_view>{"media", "b.png"}));
}

TEST(BundleMediaPath, StaysUnderMedia) {
    EXPECT_EQ(bundle_media_path("media/clip.mp4"), fs::path("media/clip.mp4"));
    EXPECT_EQ(bundle_media_path("media/a/../b.png"), fs::path("media/b.png"));
    EXPECT_EQ(bundle_media_path("./media/c.png"), fs::path("media/c.png"));
    EXPECT_EQ(bundle_media_path("media/../x"), std::nullopt);
    EXPECT_EQ(bundle_media_path("media/../../etc/passwd"), std::nullopt);
    EXPECT_EQ(bundle_media_path("../media/x"), std::nullopt);
    EXPECT_EQ(bundle_media_path("media"), std::nullopt);
    EXPECT_EQ(bundle_media_path("media/"), std::nullopt);
    EXPECT_EQ(bundle_media_path("clip.mp4"), std::nullopt);
    EXPECT_EQ(bundle_media_path("/media/x"), std::nullopt);
}

TEST_F(BundleTest, ManifestIsFoundAfterOtherMembers) {
    write_tar(bundle_, {{"template.tarvinet", "{}"}, {"./bundle.json", "not json"},
                        manifest(R"({"name": "Trip", "extra": [1, {}], "min_schema_version": 1,
                                    "format_version": 0})")});
    auto m = read_bundle_manifest(bundle_);
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(*m, (BundleManifest{0, "Trip", 1}));
}

TEST_F(BundleTest, ManifestErrors) {
    struct Case {
        std::vector<Member> members;
        std::string message;
    };
    const Case cases[] = {
        {{{"template.tarvinet", "{}"}}, "invalid project file: not a template bundle: no bundle.json"},
        {{{"./bundle.json", std::string(kGoodManifest)}},
         "invalid project file: not a template bundle: no bundle.json"},
        {{manifest(R"({"format_version": 1, "min_schema_version": 2})")},
         "invalid project file: bad bundle manifest: missing field `name`"},
        {{manifest(R"({"name": "x"})")},
         "invalid project file: bad bundle manifest: missing field `format_version`"},
        {{manifest(R"({"format_version": -1, "name": "x", "min_schema_version": 2})")},
         "invalid project file: bad bundle manifest: invalid value: integer `-1`, expected u32"},
        {{manifest(R"({"format_version": 1.0, "name": "x", "min_schema_version": 2})")},
         "invalid project file: bad bundle manifest: invalid type: floating point `1.0`, expected u32"},
        {{manifest(R"({"format_version": 1, "name": null, "min_schema_version": 2})")},
         "invalid project file: bad bundle manifest: invalid type: null, expected a string"},
        {{manifest(R"([1, "x"])")},
         "invalid project file: bad bundle manifest: invalid length 2, expected an array of 3 bundle "
         "manifest fields"},
        {{manifest(R"([1, "x", 2, 4])")},
         "invalid project file: bad bundle manifest: invalid length 4, expected fewer elements in array"},
        {{manifest(R"("bundle")")},
         "invalid project file: bad bundle manifest: invalid type: string \"bundle\", expected a bundle "
         "manifest object"},
    };
    for (const Case& c : cases) {
        write_tar(bundle_, c.members);
        auto m = read_bundle_manifest(bundle_);
        ASSERT_FALSE(m) << c.message;
        EXPECT_EQ(m.error().message(), c.message);
    }
    write_tar(bundle_, {manifest(R"({"format_version": 1} x)")});
    EXPECT_EQ(read_bundle_manifest(bundle_).error().message(),
              "invalid project file: bad bundle manifest: trailing characters at line 1 column 23");
    write_tar(bundle_, {manifest(R"([1, "x", 2])")});
    EXPECT_EQ(read_bundle_manifest(bundle_), (BundleManifest{1, "x", 2}));
}

TEST_F(BundleTest, ManifestBeyondItsCapIsRefusedUnread) {
    write_tar(bundle_, {manifest(std::string(1024 * 1024 + 1, ' '))});
    auto m = read_bundle_manifest(bundle_);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().message(),
              "invalid project file: bundle refused: bundle.json is larger than 1048576 bytes");
}

TEST_F(BundleTest, VersionGates) {
    struct Case {
        std::string_view manifest;
        std::string message;
    };
    const Case cases[] = {
        {R"({"format_version": 2, "name": "x", "min_schema_version": 2})",
         "invalid project file: bundle format v2 is newer than this build supports (v1)"},
        {R"({"format_version": 1, "name": "x", "min_schema_version": 3})",
         "invalid project file: template requires a newer Tarvine (schema v3, this build supports v2)"},
    };
    for (const Case& c : cases) {
        // An unsafe member too: the manifest's verdict comes first.
        write_tar(bundle_, {{"../evil", "x"}, manifest(c.manifest)});
        auto r = unpack();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_FALSE(fs::exists(dest_));
    }
}

TEST_F(BundleTest, RefusedMembersLeaveNothingOnDisk) {
    struct Case {
        std::string name;
        std::vector<Member> members;
        std::string message;
        BundleLimits limits{};
    };
    const std::string file_a(100, 'a');
    const Case cases[] = {
        {"dot-dot", {manifest(), {"media/ok.png", "x"}, {"media/../x", "x"}},
         "invalid project file: bundle refused: unsafe entry path media/../x"},
        {"leading dot", {manifest(), {"./bundle.json", "x"}},
         "invalid project file: bundle refused: unsafe entry path ./bundle.json"},
        {"absolute", {manifest(), {"/media/x", "x"}},
         "invalid project file: bundle refused: unsafe entry path /media/x"},
        {"outside layout", {manifest(), {"other/x", "x"}},
         "invalid project file: bundle refused: unsafe entry path other/x"},
        {"symlink", {manifest(), {"media/link.png", "", Kind::Symlink, "/etc/passwd"}},
         "invalid project file: bundle refused: unsafe entry path media/link.png"},
        {"hard link", {manifest(), {"media/a.png", "x"}, {"media/b.png", "", Kind::Hardlink, "media/a.png"}},
         "invalid project file: bundle refused: unsafe entry path media/b.png"},
        {"hard link outside", {{"media/b.png", "", Kind::Hardlink, "/etc/passwd"}, manifest()},
         "invalid project file: bundle refused: unsafe entry path media/b.png"},
        {"oversize", {manifest(), {"media/a.png", file_a}, {"media/b.png", file_a}},
         "invalid project file: bundle refused: unpacked size exceeds the limit of 150 bytes",
         BundleLimits{.max_unpacked_bytes = 150}},
        {"too many entries", {manifest(), {"media", "", Kind::Dir}, {"media/a.png", "x"}},
         "invalid project file: bundle refused: more than 2 entries", BundleLimits{.max_entries = 2}},
    };
    for (const Case& c : cases) {
        write_tar(bundle_, c.members);
        bool finished = false;
        auto r = unpack(
            [&](const fs::path&, const fs::path&) -> std::expected<void, ModelError> {
                finished = true;
                return {};
            },
            c.limits);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(), c.message) << c.name;
        EXPECT_FALSE(finished) << c.name;
        expect_nothing_left();
    }
}

TEST_F(BundleTest, GoodBundleIsInstalledWhole) {
    write_tar(bundle_, {{"template.tarvinet", "T"},
                        {"media", "", Kind::Dir},
                        {"media/a/b.png", "png-bytes"},
                        {"media/./c.png", "c"},
                        {"media/c.png", "c2"},
                        manifest()});
    fs::path seen_staging;
    auto r = unpack([&](const fs::path& staging, const fs::path& dest) -> std::expected<void, ModelError> {
        seen_staging = staging;
        EXPECT_EQ(dest, dest_);
        EXPECT_FALSE(fs::exists(dest));
        EXPECT_EQ(staging.parent_path(), installed_);
        EXPECT_TRUE(staging.filename().string().starts_with(".tarvine-"));
        EXPECT_EQ(slurp(staging / "template.tarvinet"), "T");
        return {};
    });
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, dest_);
    EXPECT_FALSE(seen_staging.empty());
    EXPECT_FALSE(fs::exists(seen_staging));
    EXPECT_EQ(listing(installed_),
              (std::vector<std::string>{"abc", "abc/bundle.json", "abc/media", "abc/media/a",
                                        "abc/media/a/b.png", "abc/media/c.png", "abc/template.tarvinet"}));
    EXPECT_EQ(slurp(dest_ / "media/a/b.png"), "png-bytes");
    // A later member of the same name replaces the earlier one.
    EXPECT_EQ(slurp(dest_ / "media/c.png"), "c2");
    EXPECT_EQ(slurp(dest_ / "bundle.json"), kGoodManifest);
}

TEST_F(BundleTest, FailingFinishRemovesEverything) {
    std::string deep = "media";
    for (int i = 0; i < 100; ++i) {
        deep += "/d";
    }
    write_tar(bundle_, {manifest(), {"media/a.png", "a"}, {deep + "/x.png", "x"}});
    auto r = unpack([](const fs::path& staging, const fs::path&) -> std::expected<void, ModelError> {
        EXPECT_TRUE(fs::exists(staging / "media/a.png"));
        return std::unexpected(ModelError::invalid_project_file("template does not load"));
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid project file: template does not load");
    expect_nothing_left();
}

TEST_F(BundleTest, MemberThatCannotBeUnpackedRemovesEverything) {
    write_tar(bundle_, {manifest(), {"media/a/b.png", "b"}, {"media/x", "x"}, {"media/x/y.png", "y"}});
    auto r = unpack();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid project file: cannot open folder media/x: Not a directory");
    expect_nothing_left();
}

TEST_F(BundleTest, DestinationWithContentIsNeverReplaced) {
    write_tar(bundle_, {manifest(), {"template.tarvinet", "T"}});
    fs::create_directories(dest_);
    std::ofstream(dest_ / "mine.txt") << "keep";
    auto r = unpack();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid project file: bundle destination " + dest_.string() +
                                       " already exists and is not empty");
    EXPECT_EQ(listing(installed_), (std::vector<std::string>{"abc", "abc/mine.txt"}));

    fs::remove(dest_ / "mine.txt");
    auto ok = unpack();
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(slurp(dest_ / "template.tarvinet"), "T");
}

TEST_F(BundleTest, UnreadableBundlesFailCleanly) {
    auto missing = unpack();
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message().starts_with("invalid project file: cannot read bundle: "));

    std::ofstream(bundle_) << "this is not a tar archive, not even close to one";
    auto garbage = unpack();
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().message().starts_with("invalid project file: cannot read bundle: "));
    EXPECT_FALSE(fs::exists(installed_));
}

TEST_F(BundleTest, ImportedTemplatePointsAtTheInstalledMedia) {
    Fixture f;
    f.tmpl.project.media.at(f.stock).path = "media/./clip.mp4";
    MediaSource elsewhere = tarvine::models::testing::video(MediaId{60}, 10);
    elsewhere.path = "/srv/stock/x.mp4";
    f.tmpl.project.add_media(elsewhere);
    const fs::path doc = root_ / "doc.tarvinet";
    ASSERT_TRUE(to_json(f.tmpl, doc));
    write_tar(bundle_, {manifest(), {"template.tarvinet", slurp(doc)}, {"media/clip.mp4", "mp4"}});

    auto t = import_bundle(bundle_, dest_);
    ASSERT_TRUE(t) << t.error().message();
    EXPECT_EQ(t->project.find_media(f.stock)->path, dest_ / "media/clip.mp4");
    EXPECT_EQ(t->project.find_media(MediaId{60})->path, "/srv/stock/x.mp4");
    auto on_disk = from_json(dest_ / "template.tarvinet");
    ASSERT_TRUE(on_disk) << on_disk.error().message();
    EXPECT_EQ(on_disk->project.media, t->project.media);
    EXPECT_EQ(listing(installed_), (std::vector<std::string>{"abc", "abc/bundle.json", "abc/media",
                                                             "abc/media/clip.mp4", "abc/template.tarvinet"}));
}

TEST_F(BundleTest, TemplateMediaOutsideTheMediaFolderIsRefused) {
    Fixture f;
    f.tmpl.project.media.at(f.stock).path = "media/../../../.ssh/id_rsa";
    const fs::path doc = root_ / "doc.tarvinet";
    ASSERT_TRUE(to_json(f.tmpl, doc));
    write_tar(bundle_, {manifest(), {"template.tarvinet", slurp(doc)}});
    auto t = import_bundle(bundle_, dest_);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().message(),
              "invalid project file: bundle refused: media path media/../../../.ssh/id_rsa leaves the "
              "bundle's media folder");
    expect_nothing_left();
}

TEST_F(BundleTest, BundleWithoutTemplateFailsWhenLoadingIt) {
    write_tar(bundle_, {manifest(), {"media/a.png", "a"}});
    auto t = import_bundle(bundle_, dest_);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().message(), "invalid project file: No such file or directory");
    expect_nothing_left();
}
