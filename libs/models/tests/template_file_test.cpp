#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/template_file.hpp"
#include "template_fixture.hpp"

using namespace tarvine::models;
using namespace tarvine::models::templates;
using namespace tarvine::models::testing;
namespace fs = std::filesystem;

namespace {

class TemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(::testing::TempDir()) /
               ("tmplfile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "template.tarvinet";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void put(std::string_view text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A whole document around `project_json`, with the given schema text.
    void put_document(std::string_view schema, std::string_view rest = R"("id": 41, "meta": {"name": "Trip"})") {
        Fixture f;
        ASSERT_TRUE(to_json(f.tmpl, path_));
        auto root = persist::parse_json(text());
        ASSERT_TRUE(root);
        const std::string project = persist::to_compact_json(*root->find("project"));
        put(fmt::format(R"({{"schema": {}, {}, "project": {}}})", schema, rest, project));
    }

    fs::path dir_, path_;
};

std::size_t listing_count(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

persist::ReadResult<TemplateMeta> meta(std::string_view json) {
    auto v = persist::parse_json(json);
    EXPECT_TRUE(v) << json;
    return read_template_meta(*v);
}

}  // namespace

TEST_F(TemplateFileTest, WritesTheCurrentTemplateHeaderAndRoundTrips) {
    Fixture f;
    f.tmpl.schema = ProjectSchema{1, "tarvine.template", {"x.ext"}};
    f.tmpl.project.schema = ProjectSchema{1, "tarvine.project", {}};
    f.tmpl.meta = TemplateMeta{"Trip", "me", TemplateCategory::Wedding, {"a", "b"}, at30(30), "desc"};
    ASSERT_TRUE(to_json(f.tmpl, path_));
    const std::string written = text();
    EXPECT_TRUE(written.starts_with("{\n  \"schema\": {\n    \"version\": 2,\n    \"kind\": \"tarvine.template\"\n  },\n  \"id\": "))
        << written.substr(0, 200);
    EXPECT_TRUE(written.ends_with("\n}\n"));
    EXPECT_FALSE(written.ends_with("\n}\n\n"));

    auto back = from_json(path_);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->schema, template_schema());
    EXPECT_EQ(back->id, f.tmpl.id);
    EXPECT_EQ(back->meta, f.tmpl.meta);
    EXPECT_EQ(back->project.timeline, f.tmpl.project.timeline);
    EXPECT_EQ(back->project.media, f.tmpl.project.media);
}

TEST_F(TemplateFileTest, SchemaGate) {
    const std::string expected = R"(expected ProjectSchema { version: 2, kind: "tarvine.template", extensions: [] }))";
    struct Case {
        std::string schema;
        std::string error;  // empty: loads
    };
    const Case cases[] = {
        {R"({"version": 1, "kind": "tarvine.template"})", ""},
        {R"({"version": 2, "kind": "tarvine.template", "extensions": ["x"]})", ""},
        {R"({"version": 2, "kind": "tarvine.project"})",
         R"(unsupported project schema (found ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] }, )" + expected},
        {"2", R"(unsupported project schema (found ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] }, )" + expected},
        {R"({"version": 2, "kind": "Tarvine.Template"})",
         R"(unsupported project schema (found ProjectSchema { version: 2, kind: "Tarvine.Template", extensions: [] }, )" + expected},
        {R"({"version": 3, "kind": "tarvine.template"})",
         R"(unsupported project schema (found ProjectSchema { version: 3, kind: "tarvine.template", extensions: [] }, )" + expected},
        {R"({"version": 2, "kind": ""})",
         R"(unsupported project schema (found ProjectSchema { version: 2, kind: "", extensions: [] }, )" + expected},
    };
    for (const Case& c : cases) {
        put_document(c.schema);
        auto t = from_json(path_);
        if (c.error.empty()) {
            EXPECT_TRUE(t) << c.schema << ": " << t.error().message();
        } else {
            ASSERT_FALSE(t) << c.schema;
            EXPECT_TRUE(t.error().is<model_error::UnsupportedSchema>()) << c.schema;
            EXPECT_EQ(t.error().message(), c.error);
        }
    }
}

TEST_F(TemplateFileTest, LoadErrors) {
    put(R"({"schema_version": {"version": 2, "kind": "tarvine.template"}, "id": 1})");
    EXPECT_EQ(from_json(path_).error().message(), "invalid project file: missing field `schema` at line 1 column 1");

    put(R"({"schema": {"version": 2, "kind": "tarvine.template"}, "meta": {"name": "x"}})");
    EXPECT_EQ(from_json(path_).error().message(), "invalid project file: missing field `id` at line 1 column 1");

    put(R"({"schema": {"version": 2, "kind": "tarvine.template"}, "id": 1})");
    EXPECT_EQ(from_json(path_).error().message(), "invalid project file: missing field `meta` at line 1 column 1");

    put("{\"schema\": ");
    EXPECT_EQ(from_json(path_).error().message(),
              "invalid project file: EOF while parsing a value at line 1 column 11");

    put("\xff\xfe");
    EXPECT_TRUE(from_json(path_).error().is<model_error::InvalidProjectFile>());

    fs::remove(path_);
    EXPECT_EQ(from_json(path_).error().message(), "invalid project file: No such file or directory");
}

TEST_F(TemplateFileTest, ReadingTheIdRaisesTheCounterEvenWhenTheReadFails) {
    put(R"({"schema": {"version": 2, "kind": "tarvine.template"}, "id": 41, "meta": {"name": "x"}, "project": 5})");
    EXPECT_FALSE(from_json(path_));
    auto project = Project::make("p", k30);
    ASSERT_TRUE(project);
    auto t = templates::from_project(TemplateMeta{"n"}, *project);
    ASSERT_TRUE(t);
    EXPECT_GE(t->id.value, 42U);
}

TEST_F(TemplateFileTest, LoadRestoresTheMainTrackAndTrackOrder) {
    Fixture f;
    Track second = Track::make(TrackId{5}, TrackKind::Video, "V2");
    ASSERT_TRUE(f.tmpl.project.timeline.push_track(second));
    // As a hand-edited file may have it: both video tracks main, audio last.
    f.tmpl.project.timeline.track(TrackId{5})->main = true;
    f.tmpl.project.timeline.track(f.video_track)->main = true;
    f.tmpl.project.timeline.order = {f.video_track, TrackId{5}, f.audio_track};
    ASSERT_TRUE(to_json(f.tmpl, path_));
    auto t = from_json(path_);
    ASSERT_TRUE(t) << t.error().message();
    EXPECT_TRUE(t->project.timeline.track(f.video_track)->main);
    EXPECT_FALSE(t->project.timeline.track(TrackId{5})->main);
    EXPECT_EQ(t->project.timeline.order, (std::vector<TrackId>{f.audio_track, f.video_track, TrackId{5}}));
}

TEST(TemplateMetaReading, DefaultsFormsAndErrors) {
    auto trip = meta(R"({"name": "Trip", "notes": {"anything": [1]}})");
    ASSERT_TRUE(trip);
    EXPECT_EQ(*trip, TemplateMeta{"Trip"});
    EXPECT_EQ(meta(R"(["Trip"])"), trip);
    EXPECT_EQ(meta(R"({"name": "T", "category": "wedding", "tags": [], "cover": null})")->category,
              TemplateCategory::Wedding);
    EXPECT_EQ(meta(R"({"name": "T", "category": {"wedding": null}})")->category, TemplateCategory::Wedding);
    EXPECT_EQ(meta(R"({"name": "T", "cover": {"value": 30, "rate": {"num": 30, "den": 1}}})")->cover, at30(30));

    struct Case {
        std::string_view json;
        std::string error;
    };
    const Case cases[] = {
        {R"({"name": null})", "invalid type: null, expected a string"},
        {R"({})", "missing field `name`"},
        {R"([])", "invalid length 0, expected an array of 6 template meta fields"},
        {R"(["a", null, "other", [], null, null, 1])", "invalid length 7, expected fewer elements in array"},
        {R"({"name": "T", "category": "Wedding"})",
         "unknown variant `Wedding`, expected one of `trending`, `travel`, `lifestyle`, `birthday`, "
         "`wedding`, `slideshow`, `vlog`, `gaming`, `business`, `education`, `other`"},
        {R"({"name": "T", "category": {"wedding": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"name": "T", "category": {}})", "invalid value: map, expected map with a single key"},
        {R"({"name": "T", "category": null})", "invalid type: null, expected string or map"},
        {R"({"name": "T", "tags": null})", "invalid type: null, expected a sequence"},
        {R"("Trip")", "invalid type: string \"Trip\", expected a template meta object"},
    };
    for (const Case& c : cases) {
        auto m = meta(c.json);
        ASSERT_FALSE(m) << c.json;
        EXPECT_EQ(m.error().message, c.error) << c.json;
    }
}

TEST_F(TemplateFileTest, FailedWriteLeavesTheOldDocumentWhole) {
    Fixture f;
    ASSERT_TRUE(to_json(f.tmpl, path_));
    const std::string before = text();

    f.tmpl.project.media.at(f.stock).path = std::string("/media/\xff.mp4");
    auto bad = to_json(f.tmpl, path_);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, persist::IoErrorKind::Other);
    EXPECT_EQ(bad.error().message, "path contains invalid UTF-8 characters");
    EXPECT_EQ(text(), before);

    // A link at the destination is never written through.
    const fs::path link = dir_ / "link.tarvinet";
    fs::create_symlink(path_, link);
    f.tmpl.project.media.at(f.stock).path = "/media/ok.mp4";
    EXPECT_FALSE(to_json(f.tmpl, link));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(listing_count(dir_), 2U);
}
