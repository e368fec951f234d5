#include <gtest/gtest.h>

#include <functional>

#include "edit_fixture.hpp"
#include "tarvine/engine/clip_placement_actions.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/speed_curve.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using models::ClipId;
using models::Keyframe;
using models::Param;

namespace {

class ClipPlacement : public ::testing::Test, public EditFixture {
protected:
    // B gets opacity keyframes and a speed curve whose mean is 1, so its
    // length stays 90 ticks.
    void animate_b() {
        models::Clip& clip = *live().clip(b);
        clip.transform.opacity = Param<float>::keyframed(
            {Keyframe<float>{0, 0.0F}, Keyframe<float>{20, 1.0F}, Keyframe<float>{80, 0.5F}});
        ASSERT_TRUE(live()
                        .set_speed_curve(b, Param<float>::keyframed({Keyframe<float>{0, 0.5F},
                                                                     Keyframe<float>{500, 1.5F},
                                                                     Keyframe<float>{1000, 0.5F}}))
                        .has_value());
        ASSERT_EQ(clip.timeline, r30(60, 90));
    }

    std::vector<models::Transition> transitions() { return track(video).transitions; }
};

}  // namespace

TEST_F(ClipPlacement, SplitAtPlayheadKeepsEverythingAndUndoesExactly) {
    animate_b();
    const models::Project before = engine.project();
    const models::Clip whole = clip(b);

    auto out = engine.apply(action::SplitClip{b, t30(90)});
    const auto created = std::get<change::Created>(change_of(out));
    const ClipId right = created.clip;
    const models::Clip& left_part = clip(b);
    const models::Clip& right_part = clip(right);

    EXPECT_EQ(left_part.timeline, r30(60, 30));
    EXPECT_EQ(right_part.timeline, r30(90, 60));
    // The source is cut where the curve had played up to the cut.
    const auto& whole_src = whole.media_source()->source;
    const auto& left_src = left_part.media_source()->source;
    const auto& right_src = right_part.media_source()->source;
    EXPECT_EQ(left_src.start, whole_src.start);
    EXPECT_EQ(left_src.start.value + left_src.duration.value, right_src.start.value);
    EXPECT_EQ(right_src.start.value + right_src.duration.value,
              whole_src.start.value + whole_src.duration.value);
    EXPECT_GT(left_src.duration.value, 0);
    EXPECT_GT(right_src.duration.value, 0);
    // Keyframes of the right part count from its own start.
    ASSERT_NE(right_part.transform.opacity.keyframes(), nullptr);
    std::vector<std::int64_t> ticks;
    for (const auto& k : *right_part.transform.opacity.keyframes()) {
        ticks.push_back(k.tick);
    }
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{-30, -10, 50}));
    // The curve is divided at the cut, each half renormalised.
    const auto halves = models::speed_curve_split(whole.speed_curve, 30.0 / 90.0).value();
    EXPECT_EQ(left_part.speed_curve, halves.first);
    EXPECT_EQ(right_part.speed_curve, halves.second);
    // Both transitions survive: A->B still meets the left part, and B's
    // transition into C now starts from the right part.
    const std::vector<models::Transition> expected = {
        models::Transition{"crossfade", a, b, 24}, models::Transition{"slide", right, c, 24}};
    EXPECT_EQ(transitions(), expected);
    const models::Project after = engine.project();

    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
    ASSERT_TRUE(engine.redo());
    EXPECT_TRUE(engine.project() == after);  // the same right part id again
    EXPECT_NE(engine.project().clip(right), nullptr);
    expect_undo_redo(before, after, "split");
}

TEST_F(ClipPlacement, EachKindReportsItsChangeAndUndoesExactly) {
    struct Case {
        std::string what;
        std::function<Action(EditFixture&)> action;
        // The change, given the id the outcome names for a created clip.
        std::function<ProjectChange(EditFixture&, ClipId)> change;
    };
    const std::vector<Case> cases = {
        {"add clip", [](EditFixture& f) { return Action{action::AddClip{f.video2, f.movie, r30(0, 30), t30(10)}}; },
         [](EditFixture&, ClipId id) { return ProjectChange{change::Created{id}}; }},
        {"add generated",
         [](EditFixture& f) {
             return Action{action::AddGenerated{models::Generator{models::generator::Text{"hi", {}}}, f.text, r30(5, 20)}};
         },
         [](EditFixture&, ClipId id) { return ProjectChange{change::Created{id}}; }},
        {"duplicate", [](EditFixture& f) { return Action{action::DuplicateClip{f.b, f.video2, t30(400)}}; },
         [](EditFixture&, ClipId id) { return ProjectChange{change::Created{id}}; }},
        {"remove", [](EditFixture& f) { return Action{action::RemoveClip{f.c}}; },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Removed{f.c}}; }},
        {"move across tracks", [](EditFixture& f) { return Action{action::MoveClip{f.c, f.video2, t30(500)}}; },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Updated{f.c}}; }},
        {"move in place", [](EditFixture& f) { return Action{action::MoveClip{f.c, f.video, t30(150)}}; },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Updated{f.c}}; }},
        {"split", [](EditFixture& f) { return Action{action::SplitClip{f.a, t30(20)}}; },
         [](EditFixture&, ClipId id) { return ProjectChange{change::Created{id}}; }},
        {"speed curve",
         [](EditFixture& f) {
             return Action{action::SetSpeedCurve{f.c, Param<float>::keyframed({Keyframe<float>{0, 2.0F}, Keyframe<float>{1000, 2.0F}})}};
         },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Updated{f.c}}; }},
        {"speed curve cleared", [](EditFixture& f) { return Action{action::SetSpeedCurve{f.c, std::nullopt}}; },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Updated{f.c}}; }},
        {"link", [](EditFixture& f) { return Action{action::LinkClips{{f.b, f.a}}}; },
         [](EditFixture& f, ClipId) { return ProjectChange{change::Updated{f.b}}; }},
    };
    for (const auto& item : cases) {
        EditFixture f;
        const models::Project before = f.engine.project();
        auto out = f.engine.apply(item.action(f));
        ASSERT_TRUE(out.has_value()) << item.what << ": " << out.error().message();
        const ProjectChange got = std::get<outcome::Edited>(*out).change;
        const ClipId created =
            std::holds_alternative<change::Created>(got) ? std::get<change::Created>(got).clip : ClipId{};
        EXPECT_EQ(got, item.change(f, created)) << item.what;
        if (item.what != "move in place" && item.what != "speed curve cleared") {
            EXPECT_FALSE(f.engine.project() == before) << item.what << ": nothing changed";
        }
        const models::Project after = f.engine.project();
        f.expect_undo_redo(before, after, item.what);
        if (created.value != 0) {
            // Redo brings the clip back under the id of the first apply.
            EXPECT_NE(f.engine.project().clip(created), nullptr) << item.what;
        }
    }
}

TEST_F(ClipPlacement, RefusalsInCheckOrder) {
    const ClipId ghost{999999};
    const models::TrackId no_track{999999};
    struct Case {
        std::string what;
        Action action;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"add to a missing track", action::AddClip{no_track, movie, r30(0, 10), t30(0)},
         unknown_track_text(no_track)},
        {"add over a clip", action::AddClip{video, movie, r30(0, 10), t30(50)},
         "clip overlaps an existing clip on " + video.to_string()},
        {"add past the media's end", action::AddClip{video2, movie, r30(290, 20), t30(0)},
         "source range is outside the media bounds"},
        {"duplicate a missing clip", action::DuplicateClip{ghost, video2, t30(0)}, unknown_clip_text(ghost)},
        {"duplicate onto a clip", action::DuplicateClip{a, video, t30(100)},
         "clip overlaps an existing clip on " + video.to_string()},
        {"remove a missing clip", action::RemoveClip{ghost}, unknown_clip_text(ghost)},
        {"move a missing clip", action::MoveClip{ghost, video, t30(0)}, unknown_clip_text(ghost)},
        {"move onto a text track", action::MoveClip{a, text, t30(0)},
         "track " + text.to_string() + " (Text) cannot hold this clip"},
        {"move onto a neighbour", action::MoveClip{a, video, t30(30)},
         "clip overlaps an existing clip on " + video.to_string()},
        {"split a missing clip even at a bad time", action::SplitClip{ghost, t30(-5)}, unknown_clip_text(ghost)},
        {"split at the clip's start", action::SplitClip{b, t30(60)}, kInvalidRange},
        {"split at the clip's end", action::SplitClip{b, t30(150)}, kInvalidRange},
        {"split outside", action::SplitClip{b, t30(400)}, kInvalidRange},
        {"curve on a missing clip even when bad",
         action::SetSpeedCurve{ghost, Param<float>::keyframed({Keyframe<float>{2000, 1.0F}})},
         unknown_clip_text(ghost)},
        {"curve tick past 1000",
         action::SetSpeedCurve{c, Param<float>::keyframed({Keyframe<float>{0, 1.0F}, Keyframe<float>{1001, 1.0F}})},
         "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
        {"slow curve runs into the next clip",
         action::SetSpeedCurve{b, Param<float>::keyframed({Keyframe<float>{0, 0.5F}, Keyframe<float>{1000, 0.5F}})},
         "clip overlaps an existing clip on " + video.to_string()},
        {"link nothing", action::LinkClips{}, kInvalidRange},
        {"link a missing clip", action::LinkClips{{a, ghost}}, unknown_clip_text(ghost)},
        {"unlink nothing", action::UnlinkClips{}, kInvalidRange},
        {"unlink a missing clip", action::UnlinkClips{{a, ghost}}, unknown_clip_text(ghost)},
        {"unlink unlinked clips", action::UnlinkClips{{a, b}}, kInvalidRange},
    };
    for (const auto& item : cases) {
        expect_refused(item.action, item.text, item.what);
    }
}

TEST_F(ClipPlacement, SplitInsideAFadeInIsRefused) {
    live().clip(b)->fade_in = 40;
    expect_refused(action::SplitClip{b, t30(90)}, "invalid parameter: cannot split inside a clip's fade-in");
}

TEST_F(ClipPlacement, UnsplitChecksBothPartsBeforeChangingAnything) {
    auto out = engine.apply(action::SplitClip{b, t30(90)});
    const ClipId right = std::get<change::Created>(change_of(out)).clip;
    // The left part disappears behind the history's back.
    ASSERT_TRUE(live().remove_clip(b).has_value());
    const models::Project before = engine.project();
    EXPECT_FALSE(engine.undo());
    EXPECT_TRUE(engine.project() == before);  // the right part is still there
    EXPECT_NE(engine.project().clip(right), nullptr);
}

TEST_F(ClipPlacement, RefusedResplitLeavesTheWholeClip) {
    auto out = engine.apply(action::SplitClip{b, t30(90)});
    const ClipId right = std::get<change::Created>(change_of(out)).clip;
    ASSERT_TRUE(engine.undo());
    // Another clip took the right part's id meanwhile.
    auto squatter = models::Clip::make(right, models::clip_source::Media{movie, r30(0, 10)}, r30(0, 10));
    ASSERT_TRUE(live().timeline.insert_clip(video2, std::move(squatter)).has_value());
    const models::Project before = engine.project();
    EXPECT_FALSE(engine.redo());
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(clip(b).timeline, r30(60, 90));
}

TEST_F(ClipPlacement, MovingAwayDropsTheTransitionAndUndoBringsItBack) {
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::MoveClip{c, video, t30(200)}).has_value());
    EXPECT_EQ(transitions().size(), 1u);
    EXPECT_EQ(transitions()[0].left, a);
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(ClipPlacement, ShorterSpeedCurveDropsTheTransitionInsideItsOwnUndo) {
    const models::Project before = engine.project();
    ASSERT_TRUE(engine
                    .apply(action::SetSpeedCurve{
                        b, Param<float>::keyframed({Keyframe<float>{0, 2.0F}, Keyframe<float>{1000, 2.0F}})})
                    .has_value());
    EXPECT_EQ(clip(b).timeline, r30(60, 45));
    EXPECT_EQ(transitions().size(), 1u);  // B->C no longer meets
    const models::Project after = engine.project();
    // A later unrelated edit does not take the removal into its own undo.
    ASSERT_TRUE(engine.apply(action::MoveClip{c, video, t30(160)}).has_value());
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == after);
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(ClipPlacement, DuplicateIsAnUnlinkedCopyWithAFreshId) {
    live().clip(b)->link = models::LinkId::next().value();
    const auto link = clip(b).link;
    auto out = engine.apply(action::DuplicateClip{b, video2, t30(0)});
    const ClipId copy = std::get<change::Created>(change_of(out)).clip;
    EXPECT_NE(copy, b);
    EXPECT_FALSE(clip(copy).link.has_value());
    EXPECT_EQ(clip(b).link, link);
    models::Clip expected = clip(b);
    expected.id = copy;
    expected.link.reset();
    expected.timeline = r30(0, 90);
    EXPECT_EQ(clip(copy), expected);
}

TEST_F(ClipPlacement, LinkDrawsAnIdNoClipCarries) {
    // A project read from a file can carry link ids the counter has not reached.
    const models::LinkId taken{models::LinkId::peek_counter()};
    const models::LinkId taken_next{taken.value + 1};
    live().clip(c)->link = taken;
    live().clip(a)->link = taken_next;
    ASSERT_TRUE(engine.apply(action::LinkClips{{b}}).has_value());
    ASSERT_TRUE(clip(b).link.has_value());
    EXPECT_NE(*clip(b).link, taken);
    EXPECT_NE(*clip(b).link, taken_next);
}

TEST_F(ClipPlacement, LinkingAClipNamedTwiceUndoesToItsOldLink) {
    const models::Project before = engine.project();
    auto out = engine.apply(action::LinkClips{{a, b, a}});
    EXPECT_EQ(change_of(out), ProjectChange{change::Updated{a}});
    EXPECT_EQ(clip(a).link, clip(b).link);
    expect_undo_redo(before, engine.project(), "link with a repeat");
}

TEST_F(ClipPlacement, FailedLinkStillUsesAnId) {
    const std::uint64_t counter = models::LinkId::peek_counter();
    expect_refused(action::LinkClips{{a, ClipId{999999}}}, unknown_clip_text(ClipId{999999}));
    EXPECT_EQ(models::LinkId::peek_counter(), counter + 1);
}

TEST_F(ClipPlacement, UnlinkDissolvesWholeGroups) {
    ASSERT_TRUE(engine.apply(action::LinkClips{{a, b, c}}).has_value());
    const models::Project linked = engine.project();
    const auto link = clip(a).link;
    ASSERT_TRUE(link.has_value());
    auto out = engine.apply(action::UnlinkClips{{b}});
    EXPECT_EQ(change_of(out), ProjectChange{change::Updated{b}});
    for (const ClipId id : {a, b, c}) {
        EXPECT_FALSE(clip(id).link.has_value());
    }
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == linked);
    for (const ClipId id : {a, b, c}) {
        EXPECT_EQ(clip(id).link, link);
    }
}
