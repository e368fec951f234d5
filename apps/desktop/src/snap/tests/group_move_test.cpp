#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snap/snap.hpp"
#include "snap/tests/view_fixture.hpp"

namespace snap = tarvine::desktop::snap;
using namespace tarvine::desktop::test;

namespace {

constexpr snap::Tick kFar = 100000;

using Ids = std::vector<std::string>;

void expect_empty(const snap::GroupMovePlan& plan, const char* what) {
    EXPECT_EQ(plan, snap::GroupMovePlan{}) << what;
    EXPECT_FALSE(plan.valid) << what;
    EXPECT_TRUE(plan.unchanged) << what;
}

}  // namespace

TEST(GroupMove, MixedKindsMoveOnlyInTime) {
    const auto view = make_view({{"V0", kVideo, {{"v", 0, 10, "1"}}},
                                 {"A1", kAudio, {{"a", 0, 10, "1"}}},
                                 {"V2", kVideo}});
    const auto plan = snap::resolve_group_move(view, Ids{"a", "v"}, "V0", "v", 20, 2, kFar, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.track_delta, 0);
    EXPECT_EQ(plan.delta, 20);
    EXPECT_FALSE(plan.unchanged);
    EXPECT_EQ(plan.placements, (std::vector<snap::ClipPlacement>{{"v", "V0", 20}, {"a", "A1", 20}}));
}

TEST(GroupMove, ChangesTracksWithDestinationColours) {
    // Record order puts "late" (track 0, start 50) before "early" (track 1,
    // start 5); ghosts and placements read by track, then start.
    const auto view = make_view({{"V0", kVideo, {{"first", 0, 10}, {"late", 50, 10}}},
                                 {"V1", kVideo, {{"early", 5, 10}}},
                                 {"Video2", kVideo},
                                 {"Video03", kVideo}});
    const auto plan = snap::resolve_group_move(view, Ids{"late", "early", "first"}, "V1", "early", 0, 3, kFar, 3);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.track_delta, 2);
    EXPECT_EQ(plan.delta, 0);
    EXPECT_FALSE(plan.unchanged);
    EXPECT_EQ(plan.placements, (std::vector<snap::ClipPlacement>{
                                   {"first", "Video2", 0}, {"late", "Video2", 50}, {"early", "Video03", 5}}));
    EXPECT_EQ(plan.ghosts, (std::vector<snap::ClipGhost>{{colour_of(view, 2), 10, 2, 0},
                                                         {colour_of(view, 2), 10, 2, 50},
                                                         {colour_of(view, 3), 10, 3, 5}}));
}

TEST(GroupMove, DeltaStopsTheEarliestClipAtFrameZero) {
    const auto view = make_view({{"V", kVideo, {{"x", 30, 10}, {"y", 50, 10}}}});
    const auto plan = snap::resolve_group_move(view, Ids{"x", "y"}, "V", "y", -100, 0, kFar, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.delta, -30);
    EXPECT_EQ(plan.placements, (std::vector<snap::ClipPlacement>{{"x", "V", 0}, {"y", "V", 20}}));
}

TEST(GroupMove, OccupiedDestinationKeepsTheTracks) {
    const auto view = make_view({{"V0", kVideo, {{"s", 100, 10}}}, {"V1", kVideo, {{"o", 95, 20}}}});
    const auto plan = snap::resolve_group_move(view, Ids{"s"}, "V0", "s", 10, 1, kFar, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.track_delta, 0);
    EXPECT_EQ(plan.delta, 10);
    EXPECT_EQ(plan.placements, (std::vector<snap::ClipPlacement>{{"s", "V0", 110}}));
}

TEST(GroupMove, GrabbedClipSnapsToTheNearestEdge) {
    // Moved start 75: the playhead (77) is 2 away, the end of "o" (74) 1.
    const auto view = make_view({{"V0", kVideo, {{"g", 100, 10}, {"h", 130, 10}}}, {"V1", kVideo, {{"o", 50, 24}}}},
                                {76});
    auto plan = snap::resolve_group_move(view, Ids{"g", "h"}, "V0", "g", -25, 0, 77, 3);
    ASSERT_TRUE(plan.valid);
    EXPECT_TRUE(plan.snapped);
    EXPECT_EQ(plan.snap_line, 74);
    EXPECT_EQ(plan.delta, -26);
    EXPECT_EQ(plan.placements, (std::vector<snap::ClipPlacement>{{"g", "V0", 74}, {"h", "V0", 104}}));

    // Selected clips never attract: "h" ends 1 frame from g's moved end.
    plan = snap::resolve_group_move(view, Ids{"g", "h"}, "V0", "g", 31, 0, kFar, 3);
    ASSERT_TRUE(plan.valid);
    EXPECT_FALSE(plan.snapped);
    EXPECT_EQ(plan.delta, 31);

    // Threshold 0: no snapping even onto an edge 1 frame away.
    plan = snap::resolve_group_move(view, Ids{"g", "h"}, "V0", "g", -25, 0, 77, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_FALSE(plan.snapped);
    EXPECT_EQ(plan.snap_line, 0);
    EXPECT_EQ(plan.delta, -25);
}

TEST(GroupMove, SnapThatCollidesLandsUnsnapped) {
    // Only the grabbed clip is compared with the targets: snapping its start
    // onto the end of "o" (103) would push the other selected clip "k" over
    // "p"; the unsnapped delta fits.
    const auto view = make_view({{"V", kVideo, {{"g", 100, 10}, {"k", 200, 10}, {"p", 212, 18}}},
                                 {"W", kVideo, {{"o", 90, 13}}}});
    const auto plan = snap::resolve_group_move(view, Ids{"g", "k"}, "V", "g", 1, 0, kFar, 3);
    ASSERT_TRUE(plan.valid);
    EXPECT_FALSE(plan.snapped);
    EXPECT_EQ(plan.snap_line, 0);
    EXPECT_EQ(plan.delta, 1);
}

TEST(GroupMove, NothingToMoveGivesTheEmptyPlan) {
    const auto view = make_view({{"V", kVideo, {{"g", 0, 10}, {"b", 10, 10}}},
                                 {"L", kVideo, {}, false, true}});
    expect_empty(snap::resolve_group_move(view, Ids{"b"}, "V", "g", 0, 0, kFar, 3), "grabbed clip not selected");
    expect_empty(snap::resolve_group_move(view, Ids{}, "V", "g", 0, 0, kFar, 3), "empty selection");
    expect_empty(snap::resolve_group_move(view, Ids{"g"}, "L", "g", 0, 0, kFar, 3), "grabbed on another track");
    expect_empty(snap::resolve_group_move(view, Ids{"g"}, "V", "g", 5, 0, kFar, 0), "overlaps b everywhere");
    // Onto the locked track it fails, but in time on its own track it fits.
    const auto plan = snap::resolve_group_move(view, Ids{"g", "b"}, "V", "g", 5, 1, kFar, 0);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.track_delta, 0);
    // Not moving at all is a valid, unchanged plan.
    const auto still = snap::resolve_group_move(view, Ids{"g"}, "V", "g", 0, 0, kFar, 0);
    EXPECT_TRUE(still.valid);
    EXPECT_TRUE(still.unchanged);
}

TEST(ClipGhostRows, ListedClipsByTrackThenStart) {
    const auto view = make_view({{"V0", kVideo, {{"b", 20, 5}, {"a", 0, 10}}}, {"A1", kAudio, {{"c", 3, 7}}}});
    EXPECT_EQ(snap::clip_ghost_rows(view, Ids{"c", "b", "a", "zz"}),
              (std::vector<snap::ClipGhost>{{colour_of(view, 0), 10, 0, 0},
                                            {colour_of(view, 0), 5, 0, 20},
                                            {colour_of(view, 1), 7, 1, 3}}));
}
