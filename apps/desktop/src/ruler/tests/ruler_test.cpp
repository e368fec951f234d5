#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ruler/ruler.hpp"

namespace ruler = tarvine::desktop::ruler;

namespace {

// The labels of the major ticks, in order.
std::vector<std::string> major_labels(const std::vector<ruler::RulerTick>& ticks) {
    std::vector<std::string> out;
    for (const auto& t : ticks) {
        if (t.major) out.push_back(t.label);
    }
    return out;
}

}  // namespace

TEST(RulerSteps, MajorAndMinorStepsForZoomAndRate) {
    struct Case {
        float ppf;
        std::int32_t num;
        std::int32_t den;
        std::int64_t fps;
        std::int64_t major;
        std::int64_t minor;
    };
    const Case cases[] = {
        {10.0F, 30, 1, 30, 10, 2},       // 100 px majors, 20 px minors
        {3.0F, 30, 1, 30, 30, 5},        // 30/10 spans 9 px, 8 does not divide, 30/6 spans 15
        {100.0F, 24, 1, 24, 1, 1},       // every tick major
        {3.0F, 30000, 1001, 30, 30, 5},  // 29.97 counts as 30
        {0.01F, 25, 1, 25, 15000, 1500},  // ten minutes is the first to span 90 px
        {1e-6F, 30, 1, 30, 1080000, 1080000},  // nothing reaches 90 px: ten hours
        {200.0F, 1, 1, 1, 1, 1},         // 1 fps offers no sub-second steps
    };
    for (const Case& c : cases) {
        const ruler::RulerSteps s = ruler::ruler_steps(c.ppf, c.num, c.den);
        EXPECT_EQ(s.fps, c.fps) << c.ppf << " " << c.num << "/" << c.den;
        EXPECT_EQ(s.major, c.major) << c.ppf << " " << c.num << "/" << c.den;
        EXPECT_EQ(s.minor, c.minor) << c.ppf << " " << c.num << "/" << c.den;
    }
}

TEST(RulerLabels, FramesSecondsAndHours) {
    struct Case {
        std::int64_t k;
        std::int64_t fps;
        const char* label;
    };
    const Case cases[] = {
        {0, 30, "00:00"},          {15, 30, "15f"},       {10, 30, "10f"},
        {65 * 30, 30, "01:05"},    {3599 * 30, 30, "59:59"}, {3600 * 30, 30, "1:00:00"},
        {3723 * 24, 24, "1:02:03"}, {360000LL * 30, 30, "100:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(ruler::tick_label(c.k, c.fps), c.label) << c.k;
}

TEST(RulerTicks, VisibleStretchWithLabels) {
    // 30 fps at 10 px per frame: majors every 10 frames, minors every 2.
    auto ticks = ruler::ruler_ticks(0.0F, 300.0F, 10.0F, 30, 1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), (ruler::RulerTick{0.0F, "00:00", true}));
    EXPECT_EQ(ticks[1], (ruler::RulerTick{20.0F, "", false}));
    EXPECT_EQ(major_labels(ticks), (std::vector<std::string>{"00:00", "10f", "20f", "00:01"}));
    // 300 px show frames 0..30; the 60 px margin adds 6 frames.
    EXPECT_EQ(ticks.back().x, 360.0F);

    ticks = ruler::ruler_ticks(0.0F, 200.0F, 3.0F, 30, 1);
    EXPECT_EQ(major_labels(ticks), (std::vector<std::string>{"00:00", "00:01", "00:02"}));
    EXPECT_EQ(ticks[1].x, 15.0F);

    ticks = ruler::ruler_ticks(0.0F, 500.0F, 100.0F, 24, 1);
    for (const auto& t : ticks) EXPECT_TRUE(t.major && !t.label.empty()) << t.x;

    // 29.97 reads exactly like 30.
    EXPECT_EQ(ruler::ruler_ticks(-123.0F, 800.0F, 3.0F, 30000, 1001), ruler::ruler_ticks(-123.0F, 800.0F, 3.0F, 30, 1));
}

TEST(RulerTicks, ScrolledRangeMarginAndRounding) {
    // Frame 0 lies 30010 px to the left: first visible frame 10003, margin
    // 20 frames, so the first tick is the first multiple of 5 not below 9983.
    auto ticks = ruler::ruler_ticks(-30010.0F, 300.0F, 3.0F, 30, 1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().x, 9985.0F * 3.0F - 30010.0F);
    // Last visible frame ceil(30310 / 3) = 10104, plus the margin: 10124.
    EXPECT_EQ(ticks.back().x, 10120.0F * 3.0F - 30010.0F);

    // Frame 0 to the right of the viewport's left edge: no negative frames.
    ticks = ruler::ruler_ticks(100.0F, 300.0F, 3.0F, 30, 1);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), (ruler::RulerTick{100.0F, "00:00", true}));

    // Halves round away from zero.
    ticks = ruler::ruler_ticks(-0.5F, 100.0F, 10.0F, 30, 1);
    EXPECT_EQ(ticks[0].x, -1.0F);
    EXPECT_EQ(ticks[1].x, 20.0F);
}

TEST(RulerTicks, AtMost2048Ascending) {
    const auto ticks = ruler::ruler_ticks(0.0F, 1e9F, 10.0F, 30, 1);
    ASSERT_EQ(ticks.size(), ruler::kMaxTicks);
    for (std::size_t i = 1; i < ticks.size(); ++i) ASSERT_LT(ticks[i - 1].x, ticks[i].x) << i;
    // Far beyond any real timeline the frame numbers still stay exact.
    const auto far = ruler::ruler_ticks(-3e12F, 1000.0F, 1.0F, 30, 1);
    ASSERT_FALSE(far.empty());
    EXPECT_LE(far.size(), ruler::kMaxTicks);
}

TEST(RulerTicks, DegenerateInputGivesNoTicks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float offset;
        float width;
        float ppf;
        std::int32_t num;
        std::int32_t den;
    };
    const Case cases[] = {
        {0, 300, 0, 30, 1},  {0, 300, -3, 30, 1}, {0, 0, 3, 30, 1},   {0, -5, 3, 30, 1},
        {0, 300, 3, 0, 1},   {0, 300, 3, 30, 0},  {0, 300, 3, -30, 1}, {0, 300, nan, 30, 1},
        {nan, 300, 3, 30, 1}, {0, inf, 3, 30, 1}, {0, 300, inf, 30, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ruler::ruler_ticks(c.offset, c.width, c.ppf, c.num, c.den).empty())
            << c.offset << " " << c.width << " " << c.ppf << " " << c.num << "/" << c.den;
    }
}

TEST(RulerTicks, LabelsAgreeWithTheirFrames) {
    // Labels are carried from tick to tick; each must still name its own
    // frame, including minor steps that do not divide a second.
    struct Case {
        float offset;
        float ppf;
        std::int32_t num;
        std::int32_t den;
    };
    const Case cases[] = {
        {-123456.0F, 10.0F, 30, 1}, {-98765.0F, 0.5F, 24, 1}, {-7777.0F, 40.0F, 25, 1},
        {-3.5e6F, 0.02F, 60000, 1001}, {0.0F, 3.0F, 30, 1}, {-1e6F, 1.0F, 7, 1},
    };
    for (const Case& c : cases) {
        const ruler::RulerSteps steps = ruler::ruler_steps(c.ppf, c.num, c.den);
        const auto ticks = ruler::ruler_ticks(c.offset, 5000.0F, c.ppf, c.num, c.den);
        ASSERT_FALSE(ticks.empty()) << c.offset;
        std::size_t majors = 0;
        for (const auto& t : ticks) {
            const auto k = static_cast<std::int64_t>(std::llround((static_cast<double>(t.x) - c.offset) / c.ppf));
            // Tick positions are whole pixels: find the step multiple nearest.
            const std::int64_t frame = (k + steps.minor / 2) / steps.minor * steps.minor;
            EXPECT_EQ(t.major, frame % steps.major == 0) << c.offset << " " << frame;
            if (t.major) {
                ++majors;
                EXPECT_EQ(t.label, ruler::tick_label(frame, steps.fps)) << c.offset << " " << frame;
            } else {
                EXPECT_TRUE(t.label.empty());
            }
        }
        EXPECT_GT(majors, 0U) << c.offset;
    }
}
