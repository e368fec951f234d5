#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "timeline/extent.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace core = tarvine::core;
using tarvine::desktop::timeline::Extent;
using tarvine::desktop::timeline::extent;

namespace {

struct Range {
    core::RationalTime start;
    core::RationalTime duration;
};

ui::ProjectViewData view_of(core::Rational rate, const std::vector<std::vector<Range>>& tracks) {
    ui::ProjectViewData v;
    v.frame_rate_num = rate.num;
    v.frame_rate_den = rate.den;
    for (const auto& clips : tracks) {
        ui::TrackRowData t;
        for (const Range& r : clips) {
            ui::ClipRowData c;
            c.start = r.start;
            c.duration = r.duration;
            t.clips.push_back(c);
        }
        v.tracks.push_back(t);
    }
    return v;
}

}  // namespace

TEST(TimelineExtent, LatestEndInTimelineFrames) {
    constexpr core::Rational k30{30, 1};
    constexpr core::Rational k24{24, 1};
    constexpr core::Rational kNtsc{30000, 1001};
    constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        core::Rational rate;
        std::vector<std::vector<Range>> tracks;
        std::int32_t frames;
    };
    const Case cases[] = {
        {"empty timeline", k30, {}, 0},
        {"tracks without clips", k30, {{}, {}}, 0},
        {"largest start + duration over tracks", k30,
         {{{{0, k30}, {50, k30}}, {{60, k30}, {10, k30}}}, {{{20, k30}, {45, k30}}}}, 70},
        {"another rate ending between frames counts up", k30, {{{{1, k24}, {1, k24}}}}, 3},
        {"another rate ending on a frame", k30, {{{{0, k24}, {48, k24}}}}, 60},
        {"start and duration at different rates", k30, {{{{1, {1, 1}}, {1, k24}}}}, 32},
        {"29.97 timeline with its own clips", kNtsc, {{{{100, kNtsc}, {1, kNtsc}}}}, 101},
        {"a second at 30 on a 29.97 timeline", kNtsc, {{{{0, k30}, {30, k30}}}}, 30},
        {"saturates at 2^31 - 1", k30, {{{{kI64Max, k30}, {kI64Max, k30}}}}, 2147483647},
        {"saturates when converted", k30, {{{{kI64Max, k24}, {1, k24}}}}, 2147483647},
        {"a clip before frame 0 counts as 0", k30, {{{{-50, k30}, {10, k30}}}}, 0},
        {"a clip at an invalid rate is skipped", k30, {{{{0, {0, 1}}, {500, {0, 1}}}, {{0, k30}, {5, k30}}}}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extent(view_of(c.rate, c.tracks)), (Extent{c.rate.num, c.rate.den, c.frames})) << c.what;
    }
}
