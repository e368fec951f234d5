#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection/selection.hpp"
#include "snap/tests/view_fixture.hpp"

namespace sel = tarvine::desktop::selection;
using namespace tarvine::desktop::test;

namespace {

using Ids = std::vector<std::string>;

// Track 0 (video) holds v1 (linked to a1) and v2 (linked to l1); track 1
// (audio) a loose a2 and a1; track 2 is locked and holds l1; track 3 (text)
// holds t1.
ui::ProjectViewData fixture() {
    return make_view({{"V", kVideo, {{"v1", 10, 10, "1"}, {"v2", 40, 10, "2"}}},
                      {"A", kAudio, {{"a2", 0, 5}, {"a1", 10, 10, "1"}}},
                      {"L", kVideo, {{"l1", 40, 10, "2"}}, false, true},
                      {"T", kText, {{"t1", 0, 10}}}});
}

}  // namespace

TEST(SelectClip, FollowsLinksInReadingOrder) {
    const auto view = fixture();
    struct Case {
        const char* track;
        const char* clip;
        bool links;
        Ids ids;
    };
    const Case cases[] = {
        {"V", "v1", true, {"v1", "a1"}},
        {"A", "a1", true, {"v1", "a1"}},  // the video's track comes first
        {"V", "v1", false, {"v1"}},
        {"A", "a2", true, {"a2"}},
        {"X", "gone", true, {"gone"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sel::select_clip(view, c.track, c.clip, c.links), (sel::Selection{c.clip, c.track, c.ids})) << c.clip;
    }
}

TEST(ToggleSelect, AddsOrRemovesTheLinkGroup) {
    const auto view = fixture();
    struct Case {
        const char* what;
        Ids current;
        const char* track;
        const char* clip;
        bool links;
        sel::Selection want;
    };
    const Case cases[] = {
        {"removing the primary's group: the earliest remaining leads", {"t1", "a2", "v1", "a1"}, "V", "v1", true,
         {"a2", "A", {"t1", "a2"}}},
        {"removing the last clip leaves no primary", {"v1"}, "V", "v1", false, {"", "", {}}},
        {"adding appends the group and makes it primary", {"t1"}, "A", "a1", true, {"a1", "A", {"t1", "v1", "a1"}}},
        {"a partner already selected moves behind", {"l1", "t1"}, "V", "v2", true, {"v2", "V", {"t1", "v2", "l1"}}},
        {"without links only the clip goes", {"v1", "a1"}, "V", "v1", false, {"a1", "A", {"a1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sel::toggle_select(view, c.current, c.track, c.clip, c.links), c.want) << c.what;
    }
}

TEST(ResolveSelection, SurvivesANewProjection) {
    // The next projection: v1 was deleted.
    const auto after = make_view({{"V", kVideo, {{"v2", 40, 10, "2"}}},
                                  {"A", kAudio, {{"a2", 0, 5}, {"a1", 10, 10, "1"}}},
                                  {"T", kText, {{"t1", 0, 10}}}});
    EXPECT_EQ(sel::resolve_selection(after, Ids{"t1", "v1", "a1"}, "v1"), (sel::Selection{"a1", "A", {"t1", "a1"}}));
    EXPECT_EQ(sel::resolve_selection(after, Ids{"t1", "v1", "a1"}, "t1"), (sel::Selection{"t1", "T", {"t1", "a1"}}));
    EXPECT_EQ(sel::resolve_selection(after, Ids{"v1"}, "v1"), (sel::Selection{}));
    // A primary that is not in the list does not stay.
    EXPECT_EQ(sel::resolve_selection(after, Ids{"t1"}, "a2"), (sel::Selection{"t1", "T", {"t1"}}));
}

TEST(MarqueeSelect, RowsTimesLocksAndLinks) {
    const auto view = fixture();
    struct Case {
        const char* what;
        std::int32_t first;
        std::int32_t last;
        double top;
        double bottom;
        bool links;
        sel::Selection want;
    };
    const Case cases[] = {
        {"touching only end frames selects nothing", 20, 40, 0.0, 1.5, true, {}},
        {"a locked track selects nothing", 0, 100, 2.1, 2.9, false, {}},
        {"two rows, links joined without repeats", 0, 15, 0.0, 2.0, true, {"v1", "V", {"v1", "a1", "a2"}}},
        {"the same without links", 0, 15, 0.0, 2.0, false, {"v1", "V", {"v1", "a2", "a1"}}},
        {"a fraction of a row counts", 0, 15, 0.9, 1.1, false, {"v1", "V", {"v1", "a2", "a1"}}},
        {"a row touched only at its edge does not", 0, 15, 1.0, 2.0, false, {"a2", "A", {"a2", "a1"}}},
        {"a link into a locked track still follows", 40, 41, 0.0, 0.5, true, {"v2", "V", {"v2", "l1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sel::marquee_select(view, c.first, c.last, c.top, c.bottom, c.links), c.want) << c.what;
    }
}

TEST(SelectionQueries, ContainsAndUnlink) {
    const auto view = fixture();
    EXPECT_FALSE(sel::can_unlink(view, Ids{}));
    EXPECT_FALSE(sel::can_unlink(view, Ids{"a2", "t1", "gone"}));
    EXPECT_TRUE(sel::can_unlink(view, Ids{"a2", "v1"}));
    EXPECT_TRUE(sel::list_contains(Ids{"10", "1"}, "1"));
    EXPECT_FALSE(sel::list_contains(Ids{"10", "11"}, "1"));
    EXPECT_FALSE(sel::list_contains(Ids{}, ""));
}
