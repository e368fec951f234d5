#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "support.hpp"
#include "tarvine/engine/media_probe.hpp"
#include "tarvine/models/template_file.hpp"

namespace core = tarvine::core;
namespace engine = tarvine::engine;
namespace models = tarvine::models;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
namespace fs = std::filesystem;
using core::Rational;
using core::TimeRange;

namespace {

constexpr Rational k30{30, 1};
TimeRange r(std::int64_t start, std::int64_t dur) { return {{start, k30}, {dur, k30}}; }

// An engine holding a project with two fill slots (clips marked
// replaceable), and real media files probed from a table.
class TemplateActions : public ::testing::Test, protected EngineFixture {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tarvine-templates-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);

        models::Project p = models::Project::make("holiday", k30).value();
        const models::TrackId video = add_track(p, models::TrackKind::Video, "Main");
        own_media_ = models::MediaId::next().value();
        p.add_media(models::MediaSource{own_media_, "/tmp/template-own.mp4", 1920, 1080, k30,
                                        {300, k30}, true, false});
        for (int i = 0; i < 2; ++i) {
            auto clip = models::Clip::make(models::ClipId::next().value(),
                                           models::clip_source::Media{own_media_, r(0, 60)},
                                           r(i * 60, 60));
            clip.replaceable = models::Replaceable{static_cast<std::uint32_t>(i)};
            slots_.push_back(p.timeline.insert_clip(video, std::move(clip)).value());
        }
        engine.replace_project(std::move(p));
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path media_file(const std::string& name) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << "x";
        probes_[fs::canonical(path)] = MediaProbe{30, 1, 300, 1280, 720, true, false};
        return path;
    }

    fs::path saved_template() {
        const fs::path path = dir_ / "t.tarvinet";
        auto saved = engine.apply(action::SaveAsTemplate{models::TemplateMeta{"Holiday"}, path});
        EXPECT_TRUE(saved) << saved.error().message();
        return path;
    }

    // Edits, an open group, overrides and a proxy: what an applied template
    // must drop and a failed one must keep.
    void make_busy() {
        ASSERT_TRUE(engine.apply(action::RenameProject{"edited"}));
        ASSERT_TRUE(engine.apply(action::SaveProject{dir_ / "p.tarvine"}));
        ASSERT_TRUE(engine.apply(action::RenameProject{"edited again"}));
        engine.begin_history_group();
        ASSERT_TRUE(engine.apply(action::RenameProject{"in a group"}));
        engine.set_look_override(LookOverride{slots_[0], std::nullopt, {}});
        engine.bind_proxy(own_media_, dir_ / "proxy.mp4");
        renderer->calls.clear();
    }

    struct State {
        models::Project project;
        std::optional<fs::path> binding;
        std::uint64_t revision, saved_revision;
        std::size_t undo, group;
        bool operator==(const State&) const = default;
    };
    State state() {
        return {engine.project(), engine.binding(), engine.revision(), engine.saved_revision(),
                history().undo_len(), history().group_len()};
    }

    void expect_refused(Action action, const std::string& text) {
        const State before = state();
        auto out = engine.apply(std::move(action));
        ASSERT_FALSE(out) << text;
        EXPECT_EQ(out.error().message(), text);
        EXPECT_TRUE(state() == before) << text;
        EXPECT_TRUE(engine.look_override());
        EXPECT_FALSE(renderer->proxies.empty());
    }

    fs::path dir_;
    models::MediaId own_media_;
    std::vector<models::ClipId> slots_;
    std::map<fs::path, MediaProbe> probes_;
    import::ScopedMediaProber prober_{[this](const fs::path& p)
                                          -> std::expected<MediaProbe, core::MediaError> {
        if (auto it = probes_.find(p); it != probes_.end()) {
            return it->second;
        }
        return std::unexpected(core::MediaError{core::MediaError::Kind::Open, p.string()});
    }};
};

}  // namespace

TEST_F(TemplateActions, SavingAsATemplateLeavesTheEngineAsItWas) {
    make_busy();
    const State before = state();
    const fs::path a = dir_ / "a.tarvinet";
    const fs::path b = dir_ / "b.tarvinet";
    auto saved = engine.apply(action::SaveAsTemplate{models::TemplateMeta{"Holiday"}, a});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, ApplyOutcome(outcome::SavedTemplate{}));
    ASSERT_TRUE(engine.apply(action::SaveAsTemplate{models::TemplateMeta{"Holiday"}, b}));
    EXPECT_TRUE(state() == before);
    EXPECT_TRUE(engine.dirty());

    const models::Template ta = models::templates::from_json(a).value();
    const models::Template tb = models::templates::from_json(b).value();
    EXPECT_NE(ta.id, tb.id);
    EXPECT_EQ(ta.meta.name, "Holiday");
    EXPECT_EQ(ta.project, engine.project());

    auto failed = engine.apply(action::SaveAsTemplate{models::TemplateMeta{"x"}, dir_ / "no" / "t"});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is<engine_error::Io>());
}

TEST_F(TemplateActions, ApplyingFillsTheFirstSlotsAndStartsADirtyUnboundProject) {
    const fs::path path = saved_template();
    const fs::path pick = media_file("beach.mp4");
    make_busy();
    const std::uint64_t revision = engine.revision();

    // The same file for both slots: two items, two ids.
    auto one = engine.apply(action::ApplyTemplate{path, {{std::nullopt, pick}}});
    ASSERT_TRUE(one) << one.error().message();
    EXPECT_EQ(*one, ApplyOutcome(outcome::AppliedTemplate{}));
    const auto* first = engine.project().clip(slots_[0])->media_source();
    const auto* second = engine.project().clip(slots_[1])->media_source();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(engine.project().find_media(first->media)->path, fs::canonical(pick));
    EXPECT_EQ(second->media, own_media_);  // the unfilled slot keeps the template's media

    EXPECT_EQ(history().undo_len(), 0u);
    EXPECT_EQ(history().redo_len(), 0u);
    EXPECT_FALSE(history().group_open());
    EXPECT_FALSE(engine.binding());
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_TRUE(engine.dirty());
    EXPECT_FALSE(engine.look_override());
    EXPECT_TRUE(renderer->proxies.empty());
    EXPECT_EQ(renderer->count("clear_media_caches"), 1u);

    auto two = engine.apply(action::ApplyTemplate{path, {{std::nullopt, pick}, {std::nullopt, pick}}});
    ASSERT_TRUE(two) << two.error().message();
    const auto m0 = engine.project().clip(slots_[0])->media_source()->media;
    const auto m1 = engine.project().clip(slots_[1])->media_source()->media;
    EXPECT_NE(m0, m1);
    EXPECT_EQ(engine.project().find_media(m0)->path, engine.project().find_media(m1)->path);
}

TEST_F(TemplateActions, AFailedApplicationChangesNothing) {
    const fs::path path = saved_template();
    const fs::path pick = media_file("beach.mp4");
    std::ofstream(dir_ / "bad.tarvinet") << "[";
    make_busy();

    expect_refused(action::ApplyTemplate{path, {{std::nullopt, pick}, {std::nullopt, pick},
                                                {std::nullopt, pick}}},
                   "3 picks supplied for a template with 2 fill slots");
    expect_refused(action::ApplyTemplate{path, {{std::nullopt, dir_ / "gone.mp4"}}},
                   "No such file or directory");
    const fs::path unprobed = dir_ / "unprobed.mp4";
    std::ofstream(unprobed) << "x";
    expect_refused(action::ApplyTemplate{path, {{std::nullopt, unprobed}}},
                   "failed to open source: " + fs::canonical(unprobed).string());
    expect_refused(action::ApplyTemplate{path, {{core::RationalTime{290, k30}, pick}}},
                   "media supplied for template slot " + slots_[0].to_string() +
                       " cannot cover its locked duration");

    auto bad = engine.apply(action::ApplyTemplate{dir_ / "bad.tarvinet", {}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message().rfind("invalid project file: ", 0), 0u) << bad.error().message();
    // A project file is no template.
    auto project_file = engine.apply(action::ApplyTemplate{dir_ / "p.tarvine", {}});
    ASSERT_FALSE(project_file);
    EXPECT_EQ(project_file.error().message().rfind("unsupported project schema (found ", 0), 0u)
        << project_file.error().message();
}
