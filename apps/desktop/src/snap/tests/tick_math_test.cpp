#include <gtest/gtest.h>

#include "snap/tick_math.hpp"

namespace snap = tarvine::desktop::snap;

TEST(TickMath, SumsAndDifferencesPinAtTheLimits) {
    struct Case {
        snap::Tick a;
        snap::Tick b;
        snap::Tick sum;
        snap::Tick diff;
    };
    const Case cases[] = {
        {1, 2, 3, -1},
        {snap::kTickMax, 1, snap::kTickMax, snap::kTickMax - 1},
        {snap::kTickMax, snap::kTickMax, snap::kTickMax, 0},
        {snap::kTickMin, -1, snap::kTickMin, snap::kTickMin + 1},
        {snap::kTickMin, 1, snap::kTickMin + 1, snap::kTickMin},
        {0, snap::kTickMin, snap::kTickMin, snap::kTickMax},
        {-1, snap::kTickMin, snap::kTickMin, snap::kTickMax},
        {snap::kTickMax, snap::kTickMin, -1, snap::kTickMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(snap::add(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(snap::sub(c.a, c.b), c.diff) << c.a << " - " << c.b;
    }
    EXPECT_EQ(snap::distance(snap::kTickMin, snap::kTickMax), 4294967295LL);
}
