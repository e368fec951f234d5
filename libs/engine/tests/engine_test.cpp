#include <gtest/gtest.h>

#include <vector>

#include "support.hpp"
#include "tarvine/engine/compound_entry.hpp"

using namespace tarvine::engine;
using namespace tarvine::engine::test;
using namespace tarvine;
using models::ClipId;
using models::MediaId;
using Strings = std::vector<std::string>;

namespace {

class EngineHistory : public ::testing::Test, public EngineFixture {
protected:
    Script script;
    std::shared_ptr<CaptureSink> logs = capture_logs();

    void record(const std::string& name) { history().record(scripted(name, script)); }
    UndoEntryPtr compound(std::initializer_list<const char*> names) {
        std::vector<UndoEntryPtr> parts;
        for (const char* n : names) {
            parts.push_back(scripted(n, script));
        }
        return std::make_unique<CompoundEntry>(std::move(parts));
    }
};

}  // namespace

TEST_F(EngineHistory, UndoAndRedoRunAlternatingEntries) {
    record("A");
    record("B");
    ASSERT_TRUE(engine.undo());
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(script.runs, (Strings{"B", "A"}));
    EXPECT_EQ(engine.revision(), 2u);
    EXPECT_EQ(history().undo_len(), 0u);
    EXPECT_EQ(history().redo_len(), 2u);

    // One redo leaves the other redo entry in place.
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(script.runs.back(), "A'");
    EXPECT_EQ(history().undo_len(), 1u);
    EXPECT_EQ(history().redo_len(), 1u);
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(script.runs.back(), "A");
    EXPECT_EQ(engine.revision(), 4u);
    EXPECT_EQ(engine.saved_revision(), 0u);
}

TEST_F(EngineHistory, EmptyStacksChangeNothing) {
    EXPECT_FALSE(engine.undo());
    EXPECT_FALSE(engine.redo());
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_TRUE(logs->events.empty());
}

TEST_F(EngineHistory, FailedUndoOrRedoClearsTheHistoryAndCountsTheChange) {
    record("A");
    record("B");
    history().push_redo(scripted("R", script));
    script.failing = {"B"};
    EXPECT_FALSE(engine.undo());
    EXPECT_EQ(history().undo_len(), 0u);
    EXPECT_EQ(history().redo_len(), 0u);
    EXPECT_EQ(engine.revision(), 1u);
    ASSERT_EQ(logs->events.size(), 1u);
    EXPECT_EQ(logs->events[0],
              (LogEvent{"tarvine_engine::engine", spdlog::level::err,
                        "undo failed (unsupported on this build: scripted failure B); clearing "
                        "history to avoid corruption"}));

    history().push_undo(scripted("C", script));
    history().push_redo(scripted("D", script));
    script.failing = {"D"};
    EXPECT_FALSE(engine.redo());
    EXPECT_EQ(history().undo_len(), 0u);
    EXPECT_EQ(history().redo_len(), 0u);
    EXPECT_EQ(engine.revision(), 2u);
    ASSERT_EQ(logs->events.size(), 2u);
    EXPECT_EQ(logs->events[1].text,
              "redo failed (unsupported on this build: scripted failure D); clearing history to "
              "avoid corruption");
}

TEST_F(EngineHistory, UndoAndRedoAreRefusedWhileAGroupIsOpen) {
    record("A");
    history().push_redo(scripted("R", script));
    engine.begin_history_group();
    record("G");
    EXPECT_FALSE(engine.undo());
    EXPECT_FALSE(engine.redo());
    EXPECT_TRUE(script.runs.empty());
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_EQ(history().group_len(), 1u);

    engine.commit_history_group();
    EXPECT_EQ(history().undo_len(), 2u);
    EXPECT_TRUE(engine.undo());
    EXPECT_EQ(script.runs, (Strings{"G"}));
}

TEST_F(EngineHistory, RollbackRunsTheGroupNewestFirstAndRaisesTheRevisionOnce) {
    record("U");
    history().push_redo(scripted("R", script));

    engine.rollback_history_group();  // none open
    engine.begin_history_group();
    engine.rollback_history_group();  // empty
    EXPECT_EQ(engine.revision(), 0u);

    engine.begin_history_group();
    record("A");
    record("B");
    record("C");
    engine.rollback_history_group();
    EXPECT_EQ(script.runs, (Strings{"C", "B", "A"}));
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_FALSE(history().group_open());
    EXPECT_EQ(history().undo_len(), 1u);
    EXPECT_EQ(history().redo_len(), 1u);
}

TEST_F(EngineHistory, FailedRollbackStopsAndDiscardsTheHistory) {
    record("U");
    history().push_redo(scripted("R", script));
    engine.begin_history_group();
    record("A");
    record("B");
    record("C");
    script.failing = {"B"};
    engine.rollback_history_group();
    EXPECT_EQ(script.runs, (Strings{"C", "B"}));
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_EQ(history().undo_len(), 0u);
    EXPECT_EQ(history().redo_len(), 0u);
    EXPECT_FALSE(history().group_open());
    ASSERT_EQ(logs->events.size(), 1u);
    EXPECT_EQ(logs->events[0], (LogEvent{"tarvine_engine::engine", spdlog::level::err,
                                         "history group rollback failed; state may be partial"}));
}

TEST_F(EngineHistory, CompoundUndoesInReverseAndRedoesInOrder) {
    history().record(compound({"A", "B", "C"}));
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(script.runs, (Strings{"C", "B", "A"}));
    script.runs.clear();
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(script.runs, (Strings{"A'", "B'", "C'"}));
    script.runs.clear();
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(script.runs, (Strings{"C", "B", "A"}));
}

TEST_F(EngineHistory, CompoundPartFailureRollsBackWhatRan) {
    struct Case {
        std::set<std::string> failing;
        Strings runs;
        bool rollback_failed;
    };
    const std::vector<Case> cases = {
        {{"C"}, {"C"}, false},                      // the first part run fails: nothing else runs
        {{"A"}, {"C", "B", "A", "B'", "C'"}, false},  // parts already run are reversed
        {{"A", "B'"}, {"C", "B", "A", "B'"}, true},   // ... unless that fails too
    };
    for (const auto& c : cases) {
        script = Script{};
        script.failing = c.failing;
        auto sink = std::make_shared<CaptureSink>();
        log::action().sinks().push_back(sink);
        std::optional<std::filesystem::path> binding;
        EditContext ctx{EngineTestAccess::project(engine), binding, history()};
        auto result = run_entry(compound({"A", "B", "C"}), ctx);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(),
                  "unsupported on this build: scripted failure " + *c.failing.begin());
        EXPECT_EQ(script.runs, c.runs);
        if (c.rollback_failed) {
            ASSERT_EQ(sink->events.size(), 1u);
            EXPECT_EQ(sink->events[0],
                      (LogEvent{"tarvine_engine::action", spdlog::level::err,
                                "compound rollback failed after a partial apply; state may be "
                                "inconsistent"}));
        } else {
            EXPECT_TRUE(sink->events.empty());
        }
        EXPECT_EQ(history().take_inconsistent(), c.rollback_failed);
        log::action().sinks().pop_back();
    }
}

TEST_F(EngineHistory, FailedCompoundRollbackInsideAGroupRollbackDiscardsTheHistory) {
    record("U");
    engine.begin_history_group();
    history().record(compound({"A", "B"}));
    script.failing = {"A", "B'"};
    engine.rollback_history_group();
    EXPECT_EQ(script.runs, (Strings{"B", "A", "B'"}));
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_EQ(history().undo_len(), 0u);
    ASSERT_EQ(logs->events.size(), 2u);
    EXPECT_EQ(logs->events[0].target, "tarvine_engine::action");
    EXPECT_EQ(logs->events[1].text, "history group rollback failed; state may be partial");
}

// ---- lifecycle, revisions, overrides, renders ------------------------------

namespace {
class EngineLifecycle : public ::testing::Test, public EngineFixture {};

models::ColorAdjustments warm() {
    models::ColorAdjustments a;
    a.temperature = models::Param<float>(0.4F);
    return a;
}
}  // namespace

TEST(EngineCreate, RendererFailureFailsCreation) {
    auto engine = Engine::new_untitled(
        100, fakes::RecordingRenderer::failing_factory(
                 RenderError{RenderError::Compositor{"no Vulkan device"}}));
    ASSERT_FALSE(engine.has_value());
    EXPECT_EQ(engine.error().message(), "compositor error: no Vulkan device");
}

TEST_F(EngineLifecycle, NewUntitledAndResetToNewProject) {
    EXPECT_EQ(engine.project().name, "untitled");
    EXPECT_EQ(engine.project().timeline.frame_rate, (core::Rational{24, 1}));
    EXPECT_TRUE(engine.project().timeline.order.empty());
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_EQ(engine.saved_revision(), 0u);
    EXPECT_EQ(engine.history().depth(), 100u);

    ASSERT_TRUE(engine.reset_to_new_project().has_value());
    const auto& timeline = engine.project().timeline;
    ASSERT_EQ(timeline.order.size(), 1u);
    const models::Track* main = timeline.track(timeline.order[0]);
    EXPECT_EQ(main->kind, models::TrackKind::Video);
    EXPECT_EQ(main->name, "Main");
    EXPECT_TRUE(main->main);
    EXPECT_TRUE(main->enabled);
    EXPECT_EQ(engine.project().name, "untitled");
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_FALSE(engine.dirty());
}

TEST(EngineCreate, DepthZeroKeepsOneEntry) {
    auto log = std::make_shared<fakes::RendererLog>();
    Engine engine =
        Engine::create(0, empty_project(), fakes::RecordingRenderer::factory(log)).value();
    EXPECT_EQ(engine.history().depth(), 1u);
    (void)engine.apply(action::RenameProject{"a"});
    (void)engine.apply(action::RenameProject{"b"});
    EXPECT_EQ(engine.history().undo_len(), 1u);
    EXPECT_TRUE(engine.undo());
    EXPECT_EQ(engine.project().name, "a");
    EXPECT_FALSE(engine.undo());
}

TEST_F(EngineLifecycle, RevisionTable) {
    // An ordinary edit.
    ASSERT_TRUE(engine.apply(action::RenameProject{"film"}).has_value());
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_EQ(engine.saved_revision(), 0u);
    EXPECT_TRUE(engine.dirty());

    // Project attribute: only a different text counts, and no undo entry.
    engine.set_project_attribute("");
    EXPECT_EQ(engine.revision(), 1u);
    engine.set_project_attribute("Always cut on the beat.");
    EXPECT_EQ(engine.revision(), 2u);
    EXPECT_EQ(engine.project().metadata.agent_rules, "Always cut on the beat.");
    engine.set_project_attribute("Always cut on the beat.");
    EXPECT_EQ(engine.revision(), 2u);
    EXPECT_EQ(engine.history().undo_len(), 1u);

    // Overrides, renders and proxies never count.
    engine.set_look_override(LookOverride{ClipId{1}, std::nullopt, warm()});
    engine.transform_override = TransformOverride{ClipId{1}, {}};
    ASSERT_TRUE(engine.render_preview_frame({0, {24, 1}}, 64, 36).has_value());
    engine.bind_proxy(MediaId{3}, "/tmp/proxy.mp4");
    engine.unbind_proxy(MediaId{3});
    engine.set_look_override(std::nullopt);
    EXPECT_EQ(engine.revision(), 2u);

    // Export: nothing recorded, nothing counted, proxies off only while it runs.
    auto exported = engine.apply(action::Export{"/tmp/out.mp4"});
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(debug_string(*exported), "Exported { frames: 240 }");
    EXPECT_EQ(renderer->proxies_during_export, false);
    EXPECT_TRUE(renderer->use_proxies);
    EXPECT_EQ(engine.revision(), 2u);
    EXPECT_EQ(engine.saved_revision(), 0u);
    EXPECT_EQ(engine.history().undo_len(), 1u);

    renderer->fail_export = RenderError{RenderError::ExportCancelled{}};
    auto failed = engine.apply(action::Export{"/tmp/out.mp4"});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "export cancelled");
    EXPECT_TRUE(renderer->use_proxies);
    EXPECT_EQ(engine.revision(), 2u);

    // Replace: counted once, clean.
    engine.replace_project(empty_project());
    EXPECT_EQ(engine.revision(), 3u);
    EXPECT_EQ(engine.saved_revision(), 3u);
    EXPECT_FALSE(engine.dirty());
}

TEST(OutcomeEffects, WhatEachOutcomeDoesToTheEngine) {
    struct Case {
        ApplyOutcome outcome;
        bool raise, saved, replaced, main_track;
        std::optional<MediaId> invalidate;
    };
    const std::vector<Case> cases = {
        {outcome::Edited{change::UpdatedCanvas{}}, true, false, false, false, {}},
        {outcome::Imported{MediaId{1}}, true, false, false, false, {}},
        {outcome::RemovedMedia{MediaId{1}}, true, false, false, false, {}},
        {outcome::Saved{}, false, true, false, false, {}},
        {outcome::Opened{}, true, true, true, true, {}},
        {outcome::Loaded{}, true, true, true, true, {}},
        {outcome::Relinked{MediaId{5}}, true, false, false, false, MediaId{5}},
        {outcome::Exported{3}, false, false, false, false, {}},
        {outcome::SavedTemplate{}, false, false, false, false, {}},
        {outcome::AppliedTemplate{}, true, false, true, false, {}},
    };
    for (const auto& c : cases) {
        const OutcomeEffect e = effect_of(c.outcome);
        SCOPED_TRACE(debug_string(c.outcome));
        EXPECT_EQ(e.raise_revision, c.raise);
        EXPECT_EQ(e.mark_saved, c.saved);
        EXPECT_EQ(e.project_replaced, c.replaced);
        EXPECT_EQ(e.ensure_main_track, c.main_track);
        EXPECT_EQ(e.invalidate_media, c.invalidate);
    }
}

TEST_F(EngineLifecycle, ReplacingTheProjectDropsEverythingTiedToTheOldOne) {
    ASSERT_TRUE(engine.apply(action::RenameProject{"x"}).has_value());
    ASSERT_TRUE(engine.apply(action::RenameProject{"y"}).has_value());
    ASSERT_TRUE(engine.undo());
    engine.begin_history_group();
    engine.set_look_override(LookOverride{ClipId{1}, std::nullopt, warm()});
    engine.set_styles_override(StylesOverride{ClipId{1}, {}});
    engine.set_generator_override(GeneratorOverride{ClipId{1}, models::generator::Adjustment{}});
    engine.transform_override = TransformOverride{ClipId{1}, {}};
    engine.bind_proxy(MediaId{1}, "/tmp/p1.mp4");
    renderer->calls.clear();

    models::Project next = empty_project();
    next.name = "next";
    engine.replace_project(next);

    EXPECT_EQ(engine.project(), next);
    EXPECT_EQ(engine.history().undo_len(), 0u);
    EXPECT_EQ(engine.history().redo_len(), 0u);
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_FALSE(engine.binding().has_value());
    EXPECT_FALSE(engine.look_override());
    EXPECT_FALSE(engine.styles_override());
    EXPECT_FALSE(engine.generator_override());
    EXPECT_FALSE(engine.transform_override);
    EXPECT_TRUE(renderer->proxies.empty());
    EXPECT_EQ(renderer->count("clear_media_caches"), 1u);
    EXPECT_EQ(engine.revision(), 4u);  // two edits, one undo, the replace
    EXPECT_EQ(engine.saved_revision(), 4u);
}

TEST_F(EngineLifecycle, RendersCarryTheLiveOverrides) {
    const models::ColorAdjustments adjust = warm();
    engine.set_look_override(LookOverride{ClipId{4}, std::nullopt, adjust});
    engine.transform_override = TransformOverride{ClipId{2}, {{0.25F, 0.0F}, {0.5F, 0.5F}, {2.0F, 2.0F}, 15.0F, 0.5F}};
    ASSERT_TRUE(engine.render_preview_frame({12, {24, 1}}, 320, 180).has_value());
    ASSERT_TRUE(renderer->last_overrides);
    const auto& seen = *renderer->last_overrides;
    EXPECT_EQ(seen.look_clip, ClipId{4});
    EXPECT_FALSE(seen.look_has_filter);  // no filter: the clip is drawn without one
    EXPECT_EQ(seen.look_adjust, adjust);
    EXPECT_EQ(seen.transform, engine.transform_override);
    EXPECT_FALSE(seen.styles_clip);
    EXPECT_FALSE(seen.generator_clip);

    engine.set_look_override(std::nullopt);
    engine.set_styles_override(StylesOverride{ClipId{6}, {}});
    ImageSink sink;
    ASSERT_TRUE(engine.render_cached_frame({0, {24, 1}}, 64, 36, true, sink).has_value());
    ASSERT_TRUE(sink.image);
    EXPECT_EQ(sink.image->width, 64u);
    EXPECT_FALSE(renderer->last_overrides->look_clip);
    EXPECT_EQ(renderer->last_overrides->styles_clip, ClipId{6});

    ASSERT_TRUE(engine.render_idle_frame({0, {24, 1}}, false, sink).has_value());
    EXPECT_EQ(sink.image->width, 1920u);

    auto raster = engine.render_clip_raster(models::generator::Adjustment{}, 7);
    EXPECT_EQ(raster, (std::pair<std::uint32_t, std::uint32_t>{960, 540}));
    EXPECT_EQ(renderer->calls.back(), "render_clip_raster 1920x1080 @7");

    ASSERT_TRUE(engine.render_gesture_frames({0, {24, 1}}, ClipId{9}, 32, 18).has_value());
    EXPECT_EQ(renderer->calls.back(), "render_gesture_frames ClipId(9)");
}

TEST_F(EngineLifecycle, RenderFailureIsARenderError) {
    renderer->fail_render = RenderError{RenderError::NoFrame{MediaId{7}, {90, {30, 1}}}};
    auto frame = engine.render_preview_frame({0, {24, 1}}, 64, 36);
    ASSERT_FALSE(frame.has_value());
    ASSERT_TRUE(frame.error().is<engine_error::Render>());
    EXPECT_EQ(frame.error().message(),
              "no frame available for media MediaId(7) at RationalTime { value: 90, rate: "
              "Rational { num: 30, den: 1 } }");
    EXPECT_EQ(engine.revision(), 0u);
}
