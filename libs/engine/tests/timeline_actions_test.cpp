#include <gtest/gtest.h>

#include "support.hpp"
#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/engine/marker_actions.hpp"
#include "tarvine/engine/transition_actions.hpp"

using namespace tarvine::engine;
using namespace tarvine::engine::test;
using namespace tarvine;
using models::MarkerColor;
using models::MarkerId;

namespace {

class TimelineActions : public ::testing::Test, public EngineFixture {
protected:
    MarkerId add(std::string name, std::int64_t tick,
                 std::optional<MarkerColor> color = std::nullopt) {
        auto out = engine.apply(action::AddMarker{std::move(name), {tick, {24, 1}}, color});
        EXPECT_TRUE(out.has_value());
        return std::get<change::CreatedMarker>(std::get<outcome::Edited>(*out).change).marker;
    }

    // Undo gives `before` back, redo gives `after` back, and again.
    void expect_undo_redo(const models::Project& before, const models::Project& after) {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(engine.undo());
            EXPECT_EQ(engine.project(), before);
            ASSERT_TRUE(engine.redo());
            EXPECT_EQ(engine.project(), after);
        }
    }
};

}  // namespace

TEST_F(TimelineActions, MarkerColoursCycleByCount) {
    struct Case {
        int existing;
        MarkerColor expected;
    };
    const std::vector<Case> cases = {{0, MarkerColor::Teal}, {1, MarkerColor::Blue},
                                     {7, MarkerColor::Green}, {8, MarkerColor::Teal},
                                     {9, MarkerColor::Blue}};
    for (const auto& c : cases) {
        engine.replace_project(empty_project());
        for (int i = 0; i < c.existing; ++i) {
            add("m", i, MarkerColor::Red);
        }
        const MarkerId id = add("new", 100);
        EXPECT_EQ(engine.project().timeline.marker(id)->color, c.expected) << c.existing;
    }
}

TEST_F(TimelineActions, AddMarkerUndoesAndRedoesWithItsId) {
    add("intro", 2);
    const models::Project before = engine.project();
    auto out = engine.apply(action::AddMarker{"drop", {48, {24, 1}}, MarkerColor::Pink});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(CreatedMarker(MarkerId(2)))");
    const models::Project after = engine.project();
    EXPECT_EQ(after.timeline.markers.back(),
              (models::Marker{MarkerId{2}, {48, {24, 1}}, "drop", MarkerColor::Pink}));
    expect_undo_redo(before, after);
}

TEST_F(TimelineActions, FailedMarkerAddUsesUpAnId) {
    auto out = engine.apply(action::AddMarker{"bad", {-1, {24, 1}}, std::nullopt});
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message(),
              "invalid time range (negative or zero duration where positive required)");
    EXPECT_EQ(engine.revision(), 0u);
    EXPECT_EQ(engine.history().undo_len(), 0u);
    EXPECT_EQ(add("good", 1), MarkerId{2});
}

TEST_F(TimelineActions, RemoveMarkerBringsItBackWhole) {
    add("a", 5, MarkerColor::Orange);
    const MarkerId b = add("b", 5, MarkerColor::Yellow);
    add("c", 9);
    const models::Project before = engine.project();
    auto out = engine.apply(action::RemoveMarker{b});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(RemovedMarker(MarkerId(2)))");
    EXPECT_EQ(engine.project().timeline.marker(b), nullptr);
    expect_undo_redo(before, engine.project());

    auto missing = engine.apply(action::RemoveMarker{MarkerId{99}});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "unknown marker: MarkerId#99");
}

TEST_F(TimelineActions, SetMarkerUndoesAndKeepsTheMarkerOnFailure) {
    const MarkerId a = add("a", 5);
    add("b", 10);
    const models::Project before = engine.project();
    auto out = engine.apply(action::SetMarker{a, {20, {24, 1}}, "late", MarkerColor::Purple});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(UpdatedMarker(MarkerId(1)))");
    EXPECT_EQ(engine.project().timeline.markers.back().id, a);  // re-sorted by tick
    const models::Project after = engine.project();
    expect_undo_redo(before, after);

    auto bad = engine.apply(action::SetMarker{a, {-3, {24, 1}}, "x", MarkerColor::Red});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().message(),
              "invalid time range (negative or zero duration where positive required)");
    EXPECT_EQ(engine.project(), after);

    auto missing = engine.apply(action::SetMarker{MarkerId{42}, {1, {24, 1}}, "x", MarkerColor::Red});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(), "unknown marker: MarkerId#42");
}

TEST_F(TimelineActions, MarkerEntryOnAChangedTimelineFails) {
    const MarkerId a = add("a", 5);
    std::optional<std::filesystem::path> binding;
    EditContext ctx{EngineTestAccess::project(engine), binding, history()};
    // The marker is already there: putting it back again is refused.
    auto again = run_entry(std::make_unique<action::ReinsertMarkerEntry>(
                               *engine.project().timeline.marker(a)),
                           ctx);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message(),
              "invalid time range (negative or zero duration where positive required)");
    auto gone = run_entry(std::make_unique<action::MarkerValuesEntry>(
                              MarkerId{7}, core::RationalTime{1, {24, 1}}, "x", MarkerColor::Red),
                          ctx);
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().message(), "unknown marker: MarkerId#7");
}

TEST_F(TimelineActions, RenameProjectAlwaysLeavesAnEntry) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::RenameProject{"untitled"});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(UpdatedProject)");
    EXPECT_EQ(engine.history().undo_len(), 1u);
    expect_undo_redo(before, engine.project());

    ASSERT_TRUE(engine.apply(action::RenameProject{""}).has_value());
    EXPECT_EQ(engine.project().name, "");
    expect_undo_redo(before, engine.project());
}

TEST_F(TimelineActions, CanvasUndoRestoresAspectAndBackgroundTogether) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::SetCanvas{models::CanvasAspect::R9x16, {10, 20, 30}});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(UpdatedCanvas)");
    EXPECT_EQ(engine.project().timeline.canvas,
              (models::CanvasSettings{models::CanvasAspect::R9x16, {10, 20, 30}}));
    expect_undo_redo(before, engine.project());
}

TEST_F(TimelineActions, EditsInAGroupUndoAsOneStep) {
    const models::Project before = engine.project();
    engine.begin_history_group();
    add("m", 3);
    ASSERT_TRUE(engine.apply(action::RenameProject{"cut"}).has_value());
    ASSERT_TRUE(engine.apply(action::SetCanvas{models::CanvasAspect::R1x1, {1, 2, 3}}).has_value());
    engine.commit_history_group();
    EXPECT_EQ(engine.history().undo_len(), 1u);
    expect_undo_redo(before, engine.project());

    engine.begin_history_group();
    ASSERT_TRUE(engine.apply(action::RenameProject{"gone"}).has_value());
    add("n", 4);
    const auto revision = engine.revision();
    engine.rollback_history_group();
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_EQ(engine.project().name, "cut");
    EXPECT_EQ(engine.project().timeline.markers.size(), 1u);
}

// ---- the transition guard's pieces -------------------------------------------

namespace {

struct TwoAbuttingClips {
    models::Project project = empty_project();
    models::TrackId track = add_track(project, models::TrackKind::Video);
    models::ClipId left = add_media_clip(project, track, 0, 24);
    models::ClipId right = add_media_clip(project, track, 24, 24);
    models::TrackId other = add_track(project, models::TrackKind::Video, "Overlay");

    TwoAbuttingClips() {
        project.timeline.track(track)->transitions.push_back(
            models::Transition::make("crossfade", left, right, 12));
    }
};

}  // namespace

TEST(TransitionGuard, NoTransitionsMeansNoSnapshot) {
    models::Project p = empty_project();
    add_track(p, models::TrackKind::Video);
    EXPECT_FALSE(action::capture_transitions(p).has_value());
}

TEST(TransitionGuard, AnEditThatKeepsEveryJunctionKeepsItsOwnEntry) {
    TwoAbuttingClips f;
    auto snapshot = action::capture_transitions(f.project);
    ASSERT_TRUE(snapshot.has_value());
    Script script;
    UndoEntryPtr own = scripted("edit", script);
    UndoEntry* raw = own.get();
    UndoEntryPtr result = action::prune_transitions(f.project, std::move(snapshot), std::move(own));
    EXPECT_EQ(result.get(), raw);
}

TEST(TransitionGuard, ABrokenJunctionIsPrunedAndComesBackOnUndo) {
    TwoAbuttingClips f;
    const models::Project before = f.project;
    auto snapshot = action::capture_transitions(f.project);
    // The "edit": the right clip moves one tick later, and its own undo
    // entry moves it back.
    f.project.timeline.clip(f.right)->timeline.start.value = 25;
    Script script;
    UndoEntryPtr result =
        action::prune_transitions(f.project, std::move(snapshot), scripted("edit", script));
    EXPECT_TRUE(f.project.timeline.track(f.track)->transitions.empty());
    ASSERT_NE(dynamic_cast<CompoundEntry*>(result.get()), nullptr);

    std::optional<std::filesystem::path> binding;
    History history(10);
    EditContext ctx{f.project, binding, history};
    f.project.timeline.clip(f.right)->timeline.start.value = 24;  // what "edit" would undo
    auto redo = run_entry(std::move(result), ctx);
    ASSERT_TRUE(redo.has_value());
    EXPECT_EQ(script.runs, (std::vector<std::string>{"edit"}));
    EXPECT_EQ(f.project, before);

    // The inverse drops the transition list again (and replays the edit).
    ASSERT_TRUE(run_entry(std::move(*redo), ctx).has_value());
    EXPECT_TRUE(f.project.timeline.track(f.track)->transitions.empty());
}

TEST(TransitionGuard, RestoreSkipsTracksThatAreGone) {
    TwoAbuttingClips f;
    action::RestoreTransitionsEntry entry(f.project.timeline.transitions_snapshot());
    f.project.timeline.track(f.track)->transitions.clear();
    (void)f.project.timeline.remove_track(f.other);
    std::optional<std::filesystem::path> binding;
    History history(10);
    EditContext ctx{f.project, binding, history};
    auto inverse = entry.run(ctx);
    ASSERT_TRUE(inverse.has_value());
    EXPECT_EQ(f.project.timeline.track(f.track)->transitions.size(), 1u);
    EXPECT_EQ(f.project.timeline.track(f.other), nullptr);
}

// ---- transition actions ------------------------------------------------------

namespace {

class TransitionActions : public TimelineActions {
protected:
    models::ClipId left, middle, last, on_audio, audio_next;
    models::TrackId video;

    void SetUp() override {
        models::Project p = empty_project();
        video = add_track(p, models::TrackKind::Video);
        left = add_media_clip(p, video, 0, 24);
        middle = add_media_clip(p, video, 24, 48);
        last = add_media_clip(p, video, 80, 10);  // after a gap
        const models::TrackId audio = add_track(p, models::TrackKind::Audio);
        on_audio = add_media_clip(p, audio, 0, 24);
        audio_next = add_media_clip(p, audio, 24, 24);
        engine.replace_project(std::move(p));
    }

    const std::vector<models::Transition>& transitions() {
        return engine.project().timeline.track(video)->transitions;
    }
};

}  // namespace

TEST_F(TransitionActions, AddReplaceAndUndo) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::AddTransition{left, "crossfade"});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(debug_string(*out), "Edited(Updated(ClipId(1)))");
    ASSERT_EQ(transitions().size(), 1u);
    EXPECT_EQ(transitions()[0], models::Transition::make("crossfade", left, middle, 24));
    const models::Project after = engine.project();
    expect_undo_redo(before, after);

    ASSERT_TRUE(engine.apply(action::SetTransition{left, 40}).has_value());
    ASSERT_TRUE(engine.apply(action::AddTransition{left, "dip_to_black"}).has_value());
    ASSERT_EQ(transitions().size(), 1u);
    EXPECT_EQ(transitions()[0], models::Transition::make("dip_to_black", left, middle, 24));
}

TEST_F(TransitionActions, DurationsBelowOneAreStoredAsOne) {
    ASSERT_TRUE(engine.apply(action::AddTransition{left, "crossfade"}).has_value());
    struct Case {
        std::int64_t given, stored;
    };
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{1000, 1000}, Case{12, 12}}) {
        const models::Project before = engine.project();
        auto out = engine.apply(action::SetTransition{left, c.given});
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(debug_string(*out), "Edited(Updated(ClipId(1)))");
        EXPECT_EQ(transitions()[0].duration, c.stored);
        expect_undo_redo(before, engine.project());
    }
}

TEST_F(TransitionActions, RemoveAndUndo) {
    ASSERT_TRUE(engine.apply(action::AddTransition{left, "crossfade"}).has_value());
    const models::Project before = engine.project();
    auto out = engine.apply(action::RemoveTransition{left});
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(transitions().empty());
    expect_undo_redo(before, engine.project());
}

TEST_F(TransitionActions, RefusalsChangeNothing) {
    struct Case {
        Action action;
        std::string text;
    };
    const std::vector<Case> cases = {
        {action::AddTransition{left, "nope"}, "invalid parameter: unknown transition 'nope'"},
        {action::AddTransition{models::ClipId{99}, "crossfade"}, "unknown clip: ClipId#99"},
        {action::AddTransition{on_audio, "crossfade"},
         "invalid parameter: transitions aren't supported on Audio lanes"},
        {action::AddTransition{middle, "crossfade"},
         "invalid parameter: clip has no abutting clip to its right"},
        {action::AddTransition{last, "crossfade"},
         "invalid parameter: clip has no abutting clip to its right"},
        {action::RemoveTransition{left},
         "invalid parameter: clip has no transition at its right junction"},
        {action::SetTransition{left, 5},
         "invalid parameter: clip has no transition at its right junction"},
        {action::RemoveTransition{models::ClipId{99}}, "unknown clip: ClipId#99"},
    };
    const models::Project before = engine.project();
    const auto revision = engine.revision();
    for (const auto& c : cases) {
        auto out = engine.apply(c.action);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().message(), c.text);
    }
    EXPECT_EQ(engine.project(), before);
    EXPECT_EQ(engine.revision(), revision);
    EXPECT_EQ(engine.history().undo_len(), 0u);
}
