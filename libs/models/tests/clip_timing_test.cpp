#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tarvine/models/clip_timing.hpp"

using namespace tarvine::models;

TEST(HalfPeriodFrames, HalfClipOrHalfSecond) {
    struct Case {
        std::int64_t n;
        std::int32_t num, den;
        std::int64_t want;
    };
    const Case cases[] = {
        {120, 30, 1, 15}, {20, 30, 1, 10},   {1, 30, 1, 1},       {0, 30, 1, 1},
        {-8, 30, 1, 1},   {120, 30000, 1001, 15}, {120, 25, 1, 13},
        // No half-second cap without a numerator.
        {121, 0, 1, 60},  {1, 0, 1, 1},
        // A zero denominator makes half a second infinitely long: the clip wins.
        {50, 30, 0, 25},
        // A negative rate gives a negative half second, raised to 1.
        {50, -30, 1, 1},
        {std::numeric_limits<std::int64_t>::max(), 1, std::numeric_limits<std::int32_t>::max(), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(half_period_frames(c.n, c.num, c.den), c.want)
            << c.n << " at " << c.num << "/" << c.den;
    }
}
