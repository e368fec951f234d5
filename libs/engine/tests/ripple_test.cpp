#include <gtest/gtest.h>

#include <limits>

#include "edit_fixture.hpp"
#include "tarvine/engine/ripple_actions.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using models::ClipId;

namespace {

class Ripple : public ::testing::Test, public EditFixture {
protected:
    // D sits after a 40-tick gap behind C.
    ClipId d = place(live(), video, r30(250, 30), r30(0, 30));

    std::int64_t start_of(ClipId id) { return clip(id).timeline.start.value; }
};

}  // namespace

TEST_F(Ripple, DeleteClosesTheGapAndKeepsLaterGaps) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::RippleDelete{b});
    EXPECT_EQ(change_of(out), ProjectChange{change::Removed{b}});
    EXPECT_EQ(engine.project().clip(b), nullptr);
    EXPECT_EQ(start_of(c), 60);
    EXPECT_EQ(start_of(d), 160);  // moved by B's 90 ticks only: the gap stays
    // A->B and B->C no longer join clips that meet.
    EXPECT_TRUE(track(video).transitions.empty());
    const models::Project after = engine.project();
    expect_undo_redo(before, after, "ripple delete");
}

TEST_F(Ripple, ShiftMovesClipsFromATimeAndBack) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::ShiftClips{video, t30(200), t30(15)});
    EXPECT_EQ(change_of(out), ProjectChange{change::ShiftedTrack{video}});
    EXPECT_EQ(start_of(d), 265);
    EXPECT_EQ(start_of(c), 150);
    expect_undo_redo(before, engine.project(), "shift forward");
}

TEST_F(Ripple, ShiftBackwardAndShiftOfNothing) {
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::ShiftClips{video, t30(250), t30(-40)}).has_value());
    EXPECT_EQ(start_of(d), 210);
    expect_undo_redo(before, engine.project(), "shift backward");
    ASSERT_TRUE(engine.undo());

    ASSERT_TRUE(engine.apply(action::ShiftClips{video2, t30(0), t30(10)}).has_value());
    EXPECT_TRUE(engine.project() == before);
    expect_undo_redo(before, before, "shift of an empty track");
}

TEST_F(Ripple, RefusalsInCheckOrder) {
    const ClipId ghost{999999};
    const models::TrackId no_track{999999};
    struct Case {
        std::string what;
        Action action;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ripple a missing clip", action::RippleDelete{ghost}, unknown_clip_text(ghost)},
        {"shift a missing track", action::ShiftClips{no_track, t30(0), t30(5)}, unknown_track_text(no_track)},
        {"shift by zero", action::ShiftClips{video, t30(0), t30(0)}, kInvalidRange},
        {"shift before zero", action::ShiftClips{video, t30(0), t30(-1)}, kInvalidRange},
        {"shift into the preceding clip", action::ShiftClips{video, t30(250), t30(-41)},
         "clip overlaps an existing clip on " + video.to_string()},
        {"shift at another rate", action::ShiftClips{video, {0, {25, 1}}, t30(5)},
         "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 25, den: 1 }"},
    };
    for (const auto& item : cases) {
        expect_refused(item.action, item.text, item.what);
    }
}

TEST_F(Ripple, RestoreRefusedByTheTrackMovesNothing) {
    ASSERT_TRUE(engine.apply(action::RippleDelete{b}).has_value());
    // A clip before B's place at another rate: the track refuses the
    // reinsert only after the later clips have been moved.
    live().clip(a)->timeline = {{0, {25, 1}}, {50, {25, 1}}};
    const models::Project before = engine.project();
    EXPECT_FALSE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(Ripple, RestoreThatWouldOverflowMovesNothing) {
    models::Project& p = live();
    const models::Clip removed = *p.clip(b);
    ASSERT_TRUE(p.ripple_delete_clip(b).has_value());
    // A clip far out at the end of time cannot move later.
    place(p, video, {{std::numeric_limits<std::int64_t>::max() - 10, k30}, t30(5)}, r30(0, 5));
    const models::Project before = p;
    std::optional<std::filesystem::path> binding;
    EditContext ctx{p, binding, history()};
    auto run = run_entry(std::make_unique<action::RippleRestoreEntry>(removed, video), ctx);
    ASSERT_FALSE(run.has_value());
    EXPECT_EQ(run.error().message(), "time arithmetic overflow");
    EXPECT_TRUE(p == before);
}
