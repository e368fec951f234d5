#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "tarvine/engine/track_actions.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using models::TrackId;
using models::TrackKind;

namespace {

class TrackActions : public ::testing::Test, public EditFixture {
protected:
    std::vector<TrackId> order() { return engine.project().timeline.order; }
};

}  // namespace

TEST_F(TrackActions, EachKindReportsItsChangeAndUndoesExactly) {
    struct Case {
        std::string what;
        std::function<Action(EditFixture&)> action;
        std::function<ProjectChange(EditFixture&)> change;  // none for a created track
    };
    const std::vector<Case> cases = {
        {"add", [](EditFixture&) { return Action{action::AddTrack{TrackKind::Sticker, "Stickers", true, 0}}; }, nullptr},
        {"remove with clips and transitions", [](EditFixture& f) { return Action{action::RemoveTrack{f.video}}; },
         [](EditFixture& f) { return ProjectChange{change::RemovedTrack{f.video}}; }},
        {"move", [](EditFixture& f) { return Action{action::MoveTrack{f.sticker, 2}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.sticker}}; }},
        {"rename to empty", [](EditFixture& f) { return Action{action::SetTrackName{f.audio, ""}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.audio}}; }},
        {"disable", [](EditFixture& f) { return Action{action::SetTrackEnabled{f.video, false}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.video}}; }},
        {"mute", [](EditFixture& f) { return Action{action::SetTrackMuted{f.audio, true}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.audio}}; }},
        {"lock", [](EditFixture& f) { return Action{action::SetTrackLocked{f.text, true}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.text}}; }},
        {"duck source", [](EditFixture& f) { return Action{action::SetTrackDuckSource{f.audio, true}}; },
         [](EditFixture& f) { return ProjectChange{change::UpdatedTrack{f.audio}}; }},
    };
    for (const auto& item : cases) {
        EditFixture f;
        const models::Project before = f.engine.project();
        auto out = f.engine.apply(item.action(f));
        ASSERT_TRUE(out.has_value()) << item.what << ": " << out.error().message();
        const ProjectChange got = std::get<outcome::Edited>(*out).change;
        if (item.change) {
            EXPECT_EQ(got, item.change(f)) << item.what;
        } else {
            ASSERT_TRUE(std::holds_alternative<change::CreatedTrack>(got)) << item.what;
        }
        EXPECT_FALSE(f.engine.project() == before) << item.what;
        f.expect_undo_redo(before, f.engine.project(), item.what);
    }
}

TEST_F(TrackActions, AddedTrackStartsEnabledAndKeepsItsIdThroughUndo) {
    auto out = engine.apply(action::AddTrack{TrackKind::Audio, "Music", false, std::nullopt});
    const TrackId id = std::get<change::CreatedTrack>(change_of(out)).track;
    const models::Track expected = models::Track::make(id, TrackKind::Audio, "Music", false);
    EXPECT_EQ(track(id), expected);
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(engine.project().timeline.track(id), nullptr);
    ASSERT_TRUE(engine.redo());
    EXPECT_EQ(track(id), expected);
}

TEST_F(TrackActions, FirstVideoTrackBecomesMain) {
    engine.replace_project(models::Project::make("empty", k30).value());
    auto out = engine.apply(action::AddTrack{TrackKind::Video, "V", false, 5});
    const TrackId id = std::get<change::CreatedTrack>(change_of(out)).track;
    EXPECT_TRUE(track(id).main);
}

TEST_F(TrackActions, RemovingTheMainTrackChoosesAnotherAndUndoPutsItBack) {
    ASSERT_TRUE(track(video).main);
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::RemoveTrack{video}).has_value());
    EXPECT_TRUE(track(video2).main);
    EXPECT_EQ(engine.project().clip(b), nullptr);
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(clip(b).timeline, r30(60, 90));
}

TEST_F(TrackActions, FlagUndoWritesAllFourBack) {
    ASSERT_TRUE(engine.apply(action::SetTrackMuted{audio, true}).has_value());
    ASSERT_TRUE(engine.apply(action::SetTrackLocked{audio, true}).has_value());
    ASSERT_TRUE(engine.undo());
    EXPECT_FALSE(track(audio).locked);
    EXPECT_TRUE(track(audio).muted);
    ASSERT_TRUE(engine.undo());
    EXPECT_FALSE(track(audio).muted);
}

TEST_F(TrackActions, SettingAFlagToItsValueStillRecords) {
    const std::size_t undo = engine.history().undo_len();
    ASSERT_TRUE(engine.apply(action::SetTrackEnabled{video, true}).has_value());
    EXPECT_EQ(engine.history().undo_len(), undo + 1);
}

TEST_F(TrackActions, MoveToItsOwnPositionChangesNothingButRecords) {
    const auto before = order();
    const auto pos = static_cast<std::size_t>(std::find(before.begin(), before.end(), video2) - before.begin());
    ASSERT_TRUE(engine.apply(action::MoveTrack{video2, pos}).has_value());
    EXPECT_EQ(order(), before);
    EXPECT_EQ(engine.history().undo_len(), 1u);
}

TEST_F(TrackActions, UnknownTrackIsRefusedByEveryKind) {
    const TrackId ghost{999999};
    const std::vector<Action> actions = {
        action::RemoveTrack{ghost},          action::MoveTrack{ghost, 0},
        action::SetTrackName{ghost, "x"},    action::SetTrackEnabled{ghost, false},
        action::SetTrackMuted{ghost, true},  action::SetTrackLocked{ghost, true},
        action::SetTrackDuckSource{ghost, true},
    };
    for (const auto& act : actions) {
        expect_refused(act, unknown_track_text(ghost), std::string(kind_name(act)));
    }
}
