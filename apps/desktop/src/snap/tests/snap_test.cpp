#include <gtest/gtest.h>

#include "snap/snap.hpp"
#include "snap/tests/view_fixture.hpp"

namespace snap = tarvine::desktop::snap;
using namespace tarvine::desktop::test;

namespace {

constexpr snap::Tick kFar = 100000;  // a playhead that attracts nothing

}  // namespace

TEST(SnapRange, TargetsEdgesAndTies) {
    // V holds the dragged clip "d" at 40..50 and a neighbour; A has a clip
    // whose end is at 300 and beats at 500 and 700.
    const auto view = make_view({{"V", kVideo, {{"d", 40, 10}, {"n", 200, 20}}},
                                 {"A", kAudio, {{"a", 290, 10, {}, 0, 0, {500, 700}}, {"b", 1004, 5}}}},
                                {1000, 2000});
    struct Case {
        const char* what;
        snap::Tick x;
        snap::Tick w;
        snap::Tick t;
        snap::Tick playhead;
        snap::SnapHit want;
    };
    const Case cases[] = {
        {"threshold 0 is off", 3, 10, 0, kFar, {3, 3, false}},
        {"negative threshold is off", 3, 10, -4, kFar, {3, 3, false}},
        {"start 3 snaps to frame 0", 3, 10, 5, kFar, {0, 0, true}},
        {"start 6 is too far from 0", 6, 10, 5, kFar, {6, 6, false}},
        {"4 frames: the end edge does not pull", 196, 4, 3, kFar, {196, 196, false}},
        {"4 frames: the start edge does", 202, 4, 3, kFar, {200, 200, true}},
        {"6 frames: the end edge pulls", 193, 6, 3, kFar, {200, 194, true}},
        {"marker 2 away, playhead 1 from the end", 1002, 10, 3, 1013, {1013, 1003, true}},
        {"playhead and marker equally near: playhead", 1002, 10, 3, 1004, {1004, 1004, true}},
        {"marker and clip start equally near: marker", 1002, 1, 3, kFar, {1000, 1000, true}},
        {"own row does not attract", 41, 10, 2, kFar, {41, 41, false}},
        {"clip end on another track attracts", 302, 4, 3, kFar, {300, 300, true}},
        {"beats attract", 698, 1, 3, kFar, {700, 700, true}},
        {"nearer target later wins", 199, 1, 3, 197, {200, 200, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snap::snap_range(view, "V", "d", c.x, c.w, c.t, c.playhead), c.want) << c.what;
    }
    // A clip with the same id on another track is not the dragged row.
    const auto twin = make_view({{"V", kVideo, {{"d", 40, 10}}}, {"W", kVideo, {{"d", 60, 10}}}});
    EXPECT_EQ(snap::snap_range(twin, "V", "d", 62, 1, 3, kFar), (snap::SnapHit{60, 60, true}));
}

TEST(SnapRange, FarTargetsDoNotOverflow) {
    const auto view = make_view({{"V", kVideo, {{"big", snap::kTickMax - 5, 5}}}});
    EXPECT_EQ(snap::snap_range(view, "", "", snap::kTickMin, 10, 3, snap::kTickMax),
              (snap::SnapHit{snap::kTickMin, snap::kTickMin, false}));
    // The end edge of a range near the limit pins there and still snaps.
    EXPECT_EQ(snap::snap_range(view, "", "", snap::kTickMax - 2, 10, 3, 0),
              (snap::SnapHit{snap::kTickMax, snap::kTickMax - 10, true}));
}

TEST(RangeIsFree, HalfOpenOverlapAndIgnoredClip) {
    const auto view = make_view({{"V", kVideo, {{"a", 10, 10}, {"b", 30, 5}}}});
    const auto& clips = view.tracks[0].clips;
    EXPECT_TRUE(snap::range_is_free(clips, 20, 10));   // touches both ends
    EXPECT_TRUE(snap::range_is_free(clips, 0, 10));
    EXPECT_FALSE(snap::range_is_free(clips, 19, 2));
    EXPECT_FALSE(snap::range_is_free(clips, 34, 1));
    EXPECT_TRUE(snap::range_is_free(clips, 12, 3, "a"));
    EXPECT_TRUE(snap::range_is_free({}, 0, 100));
}

TEST(MagnetSlot, SlotsOnTheMainTrack) {
    const auto view = make_view({{"M", kVideo, {{"a", 0, 100}, {"b", 100, 100}, {"c", 200, 100}}, true}});
    const auto& clips = view.tracks[0].clips;
    struct Case {
        const char* what;
        std::optional<std::string_view> dragged;
        snap::Tick x;
        std::int32_t slot;
        snap::Tick start;
        snap::Tick position;
        bool unchanged;
    };
    const Case cases[] = {
        {"first clip to 260: after the last", "a", 260, 2, 200, 300, false},
        {"first clip to 40: where it is", "a", 40, 0, 0, 0, true},
        {"first clip to 160: between b and c", "a", 160, 1, 100, 200, false},
        {"last clip to 10: first slot", "c", 10, 0, 0, 0, false},
        {"an outside item to 260", std::nullopt, 260, 3, 300, 300, false},
        {"an outside item to 140", std::nullopt, 140, 1, 100, 100, false},
    };
    for (const Case& c : cases) {
        const snap::MagnetSlot s = snap::magnet_slot(clips, c.dragged, c.x);
        EXPECT_EQ(s.slot, c.slot) << c.what;
        EXPECT_EQ(s.start, c.start) << c.what;
        EXPECT_EQ(s.position, c.position) << c.what;
        EXPECT_EQ(s.unchanged, c.unchanged) << c.what;
    }
    const auto lone = make_view({{"M", kVideo, {{"a", 50, 10}}, true}});
    const snap::MagnetSlot own = snap::magnet_slot(lone.tracks[0].clips, "a", 500);
    EXPECT_EQ(own.start, 0);
    EXPECT_EQ(own.position, 50);
    EXPECT_TRUE(own.unchanged);
    const snap::MagnetSlot empty = snap::magnet_slot({}, std::nullopt, 500);
    EXPECT_EQ(empty.start, 0);
    EXPECT_EQ(empty.position, 0);
    EXPECT_FALSE(empty.unchanged);
}

TEST(ResolveMove, PlansForTargets) {
    const auto view = make_view({{"M", kVideo, {{"m1", 0, 100}, {"m2", 100, 100}, {"m3", 200, 100}}, true},
                                 {"V", kVideo, {{"v", 50, 10}, {"w", 75, 10}}},
                                 {"A", kAudio, {{"a", 0, 10}}},
                                 {"L", kVideo, {}, false, true}});
    // Free room on its own track, snapped to the neighbour's end.
    auto plan = snap::resolve_move(view, "V", "v", 37, 1, kFar, 3, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->track_id, "V");
    EXPECT_EQ(plan->start, 85);
    EXPECT_TRUE(plan->snapped);
    EXPECT_EQ(plan->snap_line, 85);
    EXPECT_FALSE(plan->new_track);
    EXPECT_FALSE(plan->unchanged);

    // Not moving at all is unchanged.
    plan = snap::resolve_move(view, "V", "v", 0, 1, kFar, 0, false);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->unchanged);

    // Dragged left past 0 stops at 0.
    plan = snap::resolve_move(view, "V", "v", -500, 1, kFar, 0, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->start, 0);

    struct NewTrack {
        const char* what;
        std::int32_t target;
        std::int32_t index;
    };
    const NewTrack new_tracks[] = {
        {"onto an Audio track", 2, 2},
        {"onto a locked track", 3, 3},
        {"below the last track", 9, 4},
        {"above the first track", -3, 0},
    };
    for (const NewTrack& c : new_tracks) {
        plan = snap::resolve_move(view, "V", "v", 1000, c.target, kFar, 3, false);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_TRUE(plan->new_track) << c.what;
        EXPECT_EQ(plan->track_id, "") << c.what;
        EXPECT_EQ(plan->track_index, c.index) << c.what;
        EXPECT_EQ(plan->start, 1050) << c.what;
        EXPECT_EQ(plan->duration, 10) << c.what;
        EXPECT_FALSE(plan->unchanged) << c.what;
    }

    EXPECT_FALSE(snap::resolve_move(view, "V", "nope", 0, 1, kFar, 3, false));
    EXPECT_FALSE(snap::resolve_move(view, "A", "v", 0, 1, kFar, 3, false));
}

TEST(ResolveMove, SnapThatCollidesFallsBackToTheUnsnappedStart) {
    // "x" (4 frames) dragged to 21 fits before "z" at 26; the marker at 23
    // would pull its start there, where it overlaps "z".
    const auto view = make_view({{"T", kVideo, {{"z", 26, 10}, {"x", 100, 4}}}}, {23});
    const auto plan = snap::resolve_move(view, "T", "x", -79, 0, kFar, 3, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->track_id, "T");
    EXPECT_EQ(plan->start, 21);
    EXPECT_FALSE(plan->snapped);
    EXPECT_EQ(plan->snap_line, 0);
    EXPECT_FALSE(plan->new_track);
}

TEST(ResolveMove, MagnetOntoTheMainTrack) {
    const auto view = make_view({{"M", kVideo, {{"a", 0, 100}, {"b", 100, 100}, {"c", 200, 100}}, true},
                                 {"V", kVideo, {{"v", 500, 30}}},
                                 {"T", kText, {{"t", 0, 30}}}});
    auto plan = snap::resolve_move(view, "M", "a", 260, 0, kFar, 3, true);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->magnet);
    EXPECT_EQ(plan->track_id, "M");
    EXPECT_EQ(plan->start, 200);
    EXPECT_EQ(plan->magnet_position, 300);
    EXPECT_EQ(plan->duration, 100);
    EXPECT_FALSE(plan->unchanged);

    plan = snap::resolve_move(view, "M", "a", 40, 0, kFar, 3, true);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->unchanged);
    EXPECT_EQ(plan->start, 0);

    // From another Video track, nothing is ignored on the main track.
    plan = snap::resolve_move(view, "V", "v", -360, 0, kFar, 3, true);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->magnet);
    EXPECT_EQ(plan->start, 100);
    EXPECT_EQ(plan->magnet_position, 100);

    // A text clip never takes the magnet; the main track is another kind.
    plan = snap::resolve_move(view, "T", "t", 0, 0, kFar, 3, true);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->magnet);
    EXPECT_TRUE(plan->new_track);
}

TEST(TrimContext, NeighboursAndRoom) {
    const auto view = make_view({{"V", kVideo, {{"p", 0, 10}, {"c", 20, 10, {}, -5, 7}, {"n", 35, 5}}}});
    const auto c = snap::trim_context(view.tracks, "V", "c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->previous_end, 10);
    EXPECT_EQ(c->next_start, 35);
    EXPECT_EQ(c->head_room, 0);
    EXPECT_EQ(c->tail_room, 7);
    const auto last = snap::trim_context(view.tracks, "V", "n");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->next_start, snap::kNoNextStart);
    EXPECT_FALSE(snap::trim_context(view.tracks, "V", "x"));
}

TEST(ResolveTrim, LimitsOfTheEdge) {
    // "c" has no head room; "e" sits 5 frames before "n" with plenty of room.
    const auto view = make_view({{"M", kVideo, {{"e", 0, 20, {}, 0, 100}, {"n", 25, 10}}, true},
                                 {"V", kVideo, {{"c", 50, 10, {}, 0, 100}, {"f", 70, 10, {}, 0, 100}}}});
    struct Case {
        const char* what;
        const char* track;
        const char* clip;
        bool start_edge;
        snap::Tick delta;
        bool magnet;
        snap::Tick start;
        snap::Tick duration;
        bool unchanged;
    };
    const Case cases[] = {
        {"no head room keeps the start", "V", "c", true, -5, false, 50, 10, true},
        {"start edge keeps one frame", "V", "c", true, 30, false, 59, 1, false},
        {"end edge stops at the next clip", "M", "e", false, 20, false, 0, 25, false},
        {"magnet lifts the neighbour limit on the main track", "M", "e", false, 20, true, 0, 40, false},
        {"magnet does not lift it elsewhere", "V", "c", false, 20, true, 50, 20, false},
        {"end edge keeps one frame", "V", "c", false, -50, false, 50, 1, false},
    };
    for (const Case& c : cases) {
        const auto plan = snap::resolve_trim(view, c.track, c.clip, c.start_edge, c.delta, kFar, 0, false, c.magnet);
        ASSERT_TRUE(plan) << c.what;
        EXPECT_EQ(plan->start, c.start) << c.what;
        EXPECT_EQ(plan->duration, c.duration) << c.what;
        EXPECT_EQ(plan->unchanged, c.unchanged) << c.what;
        EXPECT_TRUE(plan->ghosts.empty()) << c.what;
    }
    EXPECT_FALSE(snap::resolve_trim(view, "V", "zz", true, 0, kFar, 3, false, false));
}

TEST(ResolveTrim, SnapsTheEdgeOnlyWhereItLands) {
    const auto view = make_view({{"V", kVideo, {{"c", 50, 10, {}, 100, 100}}},
                                 {"W", kVideo, {{"o", 0, 63}}}});
    // End edge 60 + 2 = 62 snaps to the other clip's end at 63.
    auto plan = snap::resolve_trim(view, "V", "c", false, 2, kFar, 3, false, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->duration, 13);
    EXPECT_TRUE(plan->snapped);
    EXPECT_EQ(plan->snap_line, 63);
    // Start edge 50 - 3 = 47 snaps to the playhead at 45.
    plan = snap::resolve_trim(view, "V", "c", true, -3, 45, 3, false, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->start, 45);
    EXPECT_EQ(plan->duration, 15);
    EXPECT_TRUE(plan->snapped);
    // A snap target beyond the allowed range is clamped away and not snapped.
    plan = snap::resolve_trim(view, "V", "c", true, 8, 61, 3, false, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->start, 59);
    EXPECT_FALSE(plan->snapped);
    EXPECT_EQ(plan->snap_line, 0);
}

TEST(ResolveTrim, LinkedPartnerLimitsAndGhosts) {
    // The video clip has 50 frames of tail room, its linked audio only 2.
    const auto view = make_view({{"V", kVideo, {{"v", 10, 20, "7", 50, 50}}},
                                 {"A", kAudio, {{"a", 10, 20, "7", 4, 2}, {"u", 100, 5, "8"}}}});
    auto plan = snap::resolve_trim(view, "V", "v", false, 10, kFar, 0, true, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->duration, 22);
    ASSERT_EQ(plan->ghosts.size(), 1U);
    EXPECT_EQ(plan->ghosts[0], (snap::ClipGhost{colour_of(view, 1), 22, 1, 10}));

    plan = snap::resolve_trim(view, "V", "v", true, -10, kFar, 0, true, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->start, 6);
    EXPECT_EQ(plan->duration, 24);
    ASSERT_EQ(plan->ghosts.size(), 1U);
    EXPECT_EQ(plan->ghosts[0], (snap::ClipGhost{colour_of(view, 1), 24, 1, 6}));

    // Without the linked flag the partner neither limits nor shows.
    plan = snap::resolve_trim(view, "V", "v", false, 10, kFar, 0, false, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->duration, 30);
    EXPECT_TRUE(plan->ghosts.empty());
}

TEST(ResolveTrim, RowsWithNoAllowedRangeLeaveTheClipAsItIs) {
    // Damaged rows: a zero-length clip cannot keep a frame, so no delta is
    // allowed at all; the plan must leave it where it is.
    const auto view = make_view({{"V", kVideo, {{"z", 10, 0}}}});
    struct Case {
        const char* clip;
        bool start_edge;
        snap::Tick start;
        snap::Tick duration;
    };
    const Case cases[] = {{"z", false, 10, 0}, {"z", true, 10, 0}};
    for (const Case& c : cases) {
        const auto plan = snap::resolve_trim(view, "V", c.clip, c.start_edge, 5, kFar, 3, false, false);
        ASSERT_TRUE(plan) << c.clip;
        EXPECT_EQ(plan->start, c.start) << c.clip << c.start_edge;
        EXPECT_EQ(plan->duration, c.duration) << c.clip << c.start_edge;
        EXPECT_TRUE(plan->unchanged) << c.clip << c.start_edge;
    }
}

TEST(ResolveDrop, TargetsAndFallBacks) {
    const auto view = make_view({{"L", kVideo, {}, false, true},
                                 {"M", kVideo, {}, true},
                                 {"A", kAudio, {{"a", 0, 40}}}});
    // A Video item over the locked track falls back to the empty main track.
    auto plan = snap::resolve_drop_placement(view, "video", 30, 38, 0, kFar, 3, false);
    EXPECT_EQ(plan.track_id, "M");
    EXPECT_EQ(plan.track_index, 1);
    EXPECT_EQ(plan.start, 40);  // its start snaps to the audio clip's end
    EXPECT_TRUE(plan.snapped);
    EXPECT_EQ(plan.snap_line, 40);

    // An audio item finds its track; a text item over it finds nothing.
    plan = snap::resolve_drop_placement(view, "Audio", 10, 100, 2, kFar, 3, false);
    EXPECT_EQ(plan.track_id, "A");
    EXPECT_EQ(plan.track_index, 2);
    plan = snap::resolve_drop_placement(view, "text", 10, 100, 2, kFar, 3, false);
    EXPECT_EQ(plan.track_id, "");
    EXPECT_EQ(plan.track_index, 2);
    plan = snap::resolve_drop_placement(view, "no such kind", 10, 100, 1, kFar, 3, false);
    EXPECT_EQ(plan.track_id, "");

    // A snap that would start before 0 keeps 0 and does not count.
    plan = snap::resolve_drop_placement(view, "audio", 10, -12, 2, kFar, 3, false);
    EXPECT_EQ(plan.start, 0);
    EXPECT_FALSE(plan.snapped);
    EXPECT_EQ(plan.snap_line, 0);

    // With the magnet, a Video item on the main track gets a slot.
    const auto busy = make_view({{"M", kVideo, {{"a", 0, 100}, {"b", 100, 100}}, true}, {"V", kVideo}});
    plan = snap::resolve_drop_placement(busy, "video", 30, 170, 0, kFar, 3, true);
    EXPECT_TRUE(plan.magnet);
    EXPECT_EQ(plan.track_id, "M");
    EXPECT_EQ(plan.start, 200);
    EXPECT_EQ(plan.magnet_position, 200);
    EXPECT_EQ(plan.snap_line, 0);
    // The main track with clips is no fall-back for a locked target.
    const auto locked = make_view({{"L", kVideo, {}, false, true}, {"M", kVideo, {{"a", 0, 10}}, true}});
    plan = snap::resolve_drop_placement(locked, "video", 30, 50, 0, kFar, 3, false);
    EXPECT_EQ(plan.track_id, "");
    EXPECT_EQ(plan.track_index, 0);
}

TEST(TransitionJunction, AbuttingClipsOfPictureTracks) {
    const auto view = make_view({{"T", kText, {{"t3", 40, 10}, {"t1", 0, 20}, {"t2", 20, 20}}},
                                 {"A", kAudio, {{"a1", 0, 20}, {"a2", 20, 20}}},
                                 {"L", kVideo, {{"l1", 0, 20}, {"l2", 20, 20}}, false, true}});
    struct Case {
        const char* what;
        snap::Tick pointer;
        std::int32_t track;
        snap::Tick threshold;
        snap::JunctionHit want;
    };
    const Case cases[] = {
        {"near the first junction", 22, 0, 3, {"t1", 20, 0, true}},
        {"near the second", 39, 0, 3, {"t2", 40, 0, true}},
        {"equally near both: the earlier", 30, 0, 10, {"t1", 20, 0, true}},
        {"outside the threshold", 30, 0, 3, {"", 0, 0, false}},
        {"threshold 0", 20, 0, 0, {"", 0, 0, false}},
        {"audio track", 20, 1, 3, {"", 0, 1, false}},
        {"locked track", 20, 2, 3, {"", 0, 2, false}},
        {"no such track", 20, 7, 3, {"", 0, 7, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snap::transition_junction(view, c.pointer, c.track, c.threshold), c.want) << c.what;
    }
}
