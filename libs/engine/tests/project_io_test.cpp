#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support.hpp"
#include "tarvine/models/persist/project_records.hpp"

namespace engine = tarvine::engine;
namespace models = tarvine::models;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
namespace fs = std::filesystem;

namespace {

class ProjectIo : public ::testing::Test, protected EngineFixture {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tarvine-projio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A project file whose pool names one real media file; the timeline has
    // no main track when `with_track` is false.
    fs::path write_project(const std::string& name, bool with_track) {
        media_ = dir_ / (name + ".mp4");
        std::ofstream(media_) << "x";
        models::Project p = empty_project();
        p.name = name;
        models::MediaSource m;
        m.id = models::MediaId::next().value();
        m.path = media_;
        m.width = 64;
        m.height = 64;
        m.frame_rate = {24, 1};
        m.duration = {48, {24, 1}};
        p.add_media(m);
        if (with_track) {
            add_track(p, models::TrackKind::Video, "Main");
        }
        const fs::path file = dir_ / (name + ".tarvine");
        std::ofstream(file) << models::persist::serialize_project_document(p).value();
        return file;
    }

    // Puts the engine in a state that open and load must either keep whole
    // (on failure) or replace (on success).
    void make_busy() {
        ASSERT_TRUE(engine.apply(action::RenameProject{"edited"}));
        ASSERT_TRUE(engine.apply(action::RenameProject{"edited twice"}));
        ASSERT_TRUE(engine.undo());
        engine.begin_history_group();
        ASSERT_TRUE(engine.apply(action::RenameProject{"in a group"}));
        engine.set_look_override(LookOverride{models::ClipId{1}, std::nullopt, {}});
        engine.bind_proxy(models::MediaId{1}, dir_ / "proxy.mp4");
        renderer->calls.clear();
    }

    struct State {
        models::Project project;
        std::optional<fs::path> binding;
        std::uint64_t revision, saved_revision;
        std::size_t undo, redo, group;
        bool operator==(const State&) const = default;
    };
    State state() {
        return {engine.project(), engine.binding(), engine.revision(), engine.saved_revision(),
                history().undo_len(), history().redo_len(), history().group_len()};
    }

    fs::path dir_;
    fs::path media_;
};

}  // namespace

TEST_F(ProjectIo, SaveBindsThePathAndMarksTheProjectClean) {
    ASSERT_TRUE(engine.apply(action::RenameProject{"first"}));
    const fs::path a = dir_ / "a.tarvine";
    auto saved = engine.apply(action::SaveProject{a});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, ApplyOutcome(outcome::Saved{}));
    EXPECT_EQ(engine.binding(), a);
    EXPECT_FALSE(engine.dirty());
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_EQ(history().undo_len(), 1u);
    EXPECT_EQ(models::persist::load_project(a).value(), engine.project());

    // A failed save keeps a dirty engine dirty and the old binding.
    ASSERT_TRUE(engine.apply(action::RenameProject{"second"}));
    auto failed = engine.apply(action::SaveProject{dir_ / "missing-dir" / "b.tarvine"});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is<engine_error::Io>());
    EXPECT_TRUE(engine.dirty());
    EXPECT_EQ(engine.binding(), a);

    // Saving under a new name moves the binding.
    const fs::path b = dir_ / "b.tarvine";
    ASSERT_TRUE(engine.apply(action::SaveProject{b}));
    EXPECT_EQ(engine.binding(), b);
    EXPECT_FALSE(engine.dirty());
}

TEST_F(ProjectIo, OpenWithAMissingMediaFileFailsAndLoadSucceeds) {
    const fs::path file = write_project("gone", true);
    fs::remove(media_);
    make_busy();
    const State before = state();

    auto opened = engine.apply(action::OpenProject{file});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), "media file not found: " + media_.string());
    EXPECT_TRUE(opened.error().is<engine_error::MediaNotFound>());
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(engine.look_override());
    EXPECT_FALSE(renderer->proxies.empty());

    auto loaded = engine.apply(action::LoadProject{file});
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(*loaded, ApplyOutcome(outcome::Loaded{}));
    EXPECT_EQ(engine.project().name, "gone");
    EXPECT_EQ(engine.binding(), file);
}

TEST_F(ProjectIo, OpenAndLoadReplaceTheProjectAndStartClean) {
    struct Case {
        bool open;
        ApplyOutcome expected;
    };
    for (const Case& c : {Case{true, outcome::Opened{}}, Case{false, outcome::Loaded{}}}) {
        const fs::path file = write_project(c.open ? "opened" : "loaded", false);
        make_busy();
        const std::uint64_t revision = engine.revision();
        auto result = c.open ? engine.apply(action::OpenProject{file})
                             : engine.apply(action::LoadProject{file});
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result, c.expected);
        EXPECT_EQ(engine.project().name, c.open ? "opened" : "loaded");
        EXPECT_EQ(engine.binding(), file);  // as given, not canonicalised
        EXPECT_EQ(history().undo_len(), 0u);
        EXPECT_EQ(history().redo_len(), 0u);
        EXPECT_FALSE(history().group_open());
        EXPECT_EQ(engine.revision(), revision + 1);
        EXPECT_FALSE(engine.dirty());
        EXPECT_FALSE(engine.look_override());
        EXPECT_TRUE(renderer->proxies.empty());
        EXPECT_EQ(renderer->count("clear_media_caches"), 1u);
        // The file had no main track: the opened project gains "Main".
        const auto main = engine.project().timeline.main_track();
        ASSERT_TRUE(main);
        EXPECT_EQ(engine.project().timeline.track(*main)->name, "Main");
        // The group that was open is gone; committing finds nothing.
        engine.commit_history_group();
        EXPECT_EQ(history().undo_len(), 0u);
    }
}

TEST_F(ProjectIo, UnreadableProjectFilesLeaveTheEngineAlone) {
    std::ofstream(dir_ / "bad.tarvine") << "{ not json";
    std::ofstream(dir_ / "other.tarvine")
        << R"({"schema": {"version": 2, "kind": "tarvine.template"}})";
    make_busy();
    const State before = state();
    for (const char* name : {"bad.tarvine", "other.tarvine", "absent.tarvine"}) {
        auto opened = engine.apply(action::OpenProject{dir_ / name});
        ASSERT_FALSE(opened) << name;
        EXPECT_TRUE(opened.error().is<engine_error::Model>()) << opened.error().message();
        EXPECT_EQ(state(), before) << name;
    }
    auto bad = engine.apply(action::LoadProject{dir_ / "bad.tarvine"});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message().rfind("invalid project file: ", 0), 0u) << bad.error().message();
    auto other = engine.apply(action::LoadProject{dir_ / "other.tarvine"});
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message().rfind("unsupported project schema (found ", 0), 0u)
        << other.error().message();
}
