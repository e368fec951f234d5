#include <gtest/gtest.h>

#include "support.hpp"
#include "tarvine/engine/dispatch.hpp"
#include "tarvine/models/persist/project_records.hpp"

#include <unistd.h>

using namespace tarvine::engine;
using namespace tarvine::engine::test;
using namespace tarvine;
using models::ClipId;

namespace {
class Dispatch : public ::testing::Test, public EngineFixture {};
}  // namespace

TEST_F(Dispatch, RefusedKindsAnswerWithTheirFixedTexts) {
    struct Case {
        Action action;
        std::string text;
    };
    const std::vector<Case> cases = {
        {action::DuckUnderVoice{{ClipId{1}}, {ClipId{2}}, {0.025F, 0.66F, 0.08F, 0.32F}},
         "unsupported on this build: audio ducking needs the decoder's audio reader (deferred "
         "on mobile-support)"},
        // Also for a clip that does not exist.
        {action::DetectBeats{ClipId{999}},
         "unsupported on this build: beat detection must run as an async decode/analysis "
         "background job outside pure dispatch, then apply its result in a follow-up edit"},
        {action::LinkClips{}, "invalid time range (negative or zero duration where positive required)"},
        {action::UnlinkClips{}, "invalid time range (negative or zero duration where positive required)"},
    };
    for (const auto& c : cases) {
        const models::Project before = engine.project();
        auto result = engine.apply(c.action);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.text);
        EXPECT_EQ(engine.project(), before);
        EXPECT_EQ(engine.revision(), 0u);
        EXPECT_EQ(engine.history().undo_len(), 0u);
    }
}

TEST_F(Dispatch, ExportReachesTheDispatchOnlyWhenCalledDirectly) {
    std::optional<std::filesystem::path> binding;
    EditContext ctx{EngineTestAccess::project(engine), binding, history()};
    auto direct = action::dispatch(action::Export{"/tmp/x.mp4"}, ctx);
    ASSERT_FALSE(direct.has_value());
    ASSERT_TRUE(direct.error().is<engine_error::Export>());
    EXPECT_EQ(direct.error().message(), "export: export is handled by Engine::apply, not dispatch");
    EXPECT_EQ(renderer->count("export /tmp/x.mp4"), 0u);

    ASSERT_TRUE(engine.apply(action::Export{"/tmp/x.mp4"}).has_value());
    EXPECT_EQ(renderer->count("export /tmp/x.mp4"), 1u);
}

TEST_F(Dispatch, KindsAndNames) {
    EXPECT_EQ(kind_of(action::AddTrack{}), (ActionKind{ActionGroup::Edit, 0}));
    EXPECT_EQ(kind_of(action::SetCanvas{}), (ActionKind{ActionGroup::Edit, 62}));
    EXPECT_EQ(kind_of(action::ImportMedia{}), (ActionKind{ActionGroup::Project, 0}));
    EXPECT_EQ(kind_of(action::Export{}), (ActionKind{ActionGroup::Project, 6}));
    EXPECT_EQ(kind_of(action::ApplyTemplate{}), (ActionKind{ActionGroup::Project, 8}));
    EXPECT_EQ(kind_name(action::SetTrackDuckSource{}), "SetTrackDuckSource");
    EXPECT_EQ(kind_name(action::RelinkMedia{}), "RelinkMedia");
}

TEST_F(Dispatch, SavingBindsThePathAndMarksTheProjectClean) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tarvine-engine-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(engine.apply(action::RenameProject{"saved"}).has_value());
    ASSERT_TRUE(engine.dirty());

    auto bad = engine.apply(action::SaveProject{dir / "missing" / "p.tarvine"});
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().is<engine_error::Io>());
    EXPECT_FALSE(engine.binding().has_value());
    EXPECT_TRUE(engine.dirty());

    const auto good = dir / "p.tarvine";
    auto saved = engine.apply(action::SaveProject{good});
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(debug_string(*saved), "Saved");
    EXPECT_EQ(engine.binding(), good);
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_EQ(engine.saved_revision(), 1u);
    EXPECT_FALSE(engine.dirty());
    EXPECT_EQ(engine.history().undo_len(), 1u);  // a save records nothing
    EXPECT_TRUE(std::filesystem::exists(good));

    auto loaded = models::persist::load_project(good);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(loaded->name, "saved");
    std::filesystem::remove_all(dir);
}
