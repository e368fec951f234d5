#include <gtest/gtest.h>

#include <chrono>

#include "preview_worker/frame_fit.hpp"
#include "preview_worker/log.hpp"
#include "test_support.hpp"

using namespace std::chrono_literals;
using namespace tarvine::desktop::preview_worker;
using tarvine::desktop::preview_worker::testing::LogCapture;

TEST(FrameFit, ViewportRoundsUpToWhole64PixelSteps) {
    struct Case {
        std::uint32_t w, h;
        std::uint32_t stored_w, stored_h;
    };
    const Case cases[] = {
        {1, 1, 64, 64},           {64, 64, 64, 64},       {65, 64, 128, 64},
        {0, 0, 64, 64},           {3840, 2160, 3840, 2176},
        {4294967232U, 10, 4294967232U, 64},
        {4294967233U, 10, 0, 64},  // wraps: no usable viewport
    };
    for (const auto& c : cases) {
        FitState fit;
        EXPECT_TRUE(set_viewport(fit, c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_EQ(fit.width, c.stored_w) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.stored_h) << c.w << "x" << c.h;
        EXPECT_FALSE(set_viewport(fit, c.w, c.h)) << "same size again changes nothing";
    }
}

TEST(FrameFit, BoundFollowsViewportTierAndTheLongSideCap) {
    struct Case {
        std::uint32_t w, h;
        std::uint8_t tier;
        Bound bound;
    };
    const Case cases[] = {
        {3840, 2176, 0, {1440, 816}},  {3840, 2176, 3, {1344, 762}}, {0, 0, 0, {1280, 720}},
        {0, 0, 3, {1280, 720}},        {640, 384, 0, {640, 384}},    {640, 384, 1, {448, 269}},
        {640, 384, 2, {320, 192}},     {64, 64, 3, {22, 22}},        {0, 2176, 0, {1280, 720}},
    };
    for (const auto& c : cases) {
        FitState fit;
        fit.width = c.w;
        fit.height = c.h;
        fit.tier = c.tier;
        EXPECT_EQ(render_bound(fit), c.bound) << c.w << "x" << c.h << " tier " << int(c.tier);
    }
}

TEST(FrameFit, AVerySlowCompositeFloorsTheTierAtOnce) {
    LogCapture logs;
    FitState fit;
    const Instant t0{1h};
    fit.changed_at = t0;
    quality_tier(fit, 400, t0 + 10s);
    EXPECT_EQ(fit.tier, 3);
    EXPECT_EQ(fit.samples, 0u);
    EXPECT_EQ(fit.changed_at, t0 + 10s);
    const auto floored = logs.find("preview quality floored by a very slow composite");
    ASSERT_EQ(floored.size(), 1u);
    EXPECT_EQ(floored[0].level, spdlog::level::info);
    EXPECT_EQ(floored[0].target, kFrameFitTarget);
    EXPECT_EQ(floored[0].fields.at("tier"), "3");
    EXPECT_EQ(floored[0].fields.at("scaled_ms"), "400");
}

TEST(FrameFit, SlowAveragesStepDownOneTierAtATime) {
    LogCapture logs;
    FitState fit;
    const Instant t0{1h};
    quality_tier(fit, 50, t0);  // the first sample is the average
    EXPECT_EQ(fit.tier, 1);
    quality_tier(fit, 40, t0);
    EXPECT_EQ(fit.tier, 1) << "the window restarted: 40 ms alone is not slow";
    quality_tier(fit, 60, t0);  // 0.25 * 60 + 0.75 * 40 = 45: not above
    EXPECT_EQ(fit.tier, 1);
    quality_tier(fit, 61, t0);
    EXPECT_EQ(fit.tier, 2);
    const auto down = logs.find("preview quality tier down");
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[1].fields.at("tier"), "2");
    EXPECT_EQ(down[1].fields.at("avg_ms"), "49");  // 0.25 * 61 + 0.75 * 45 = 49.0
}

TEST(FrameFit, StepsUpOnlyAfterACalmWindowAndThreeSecondsAtTheTier) {
    LogCapture logs;
    FitState fit;
    const Instant t0{1h};
    quality_tier(fit, 400, t0);  // tier 3, changed at t0
    for (int i = 0; i < 8; ++i) quality_tier(fit, 10, t0 + 2900ms);
    EXPECT_EQ(fit.tier, 3);
    EXPECT_TRUE(logs.find("preview quality tier up").empty());

    quality_tier(fit, 10, t0 + 3s);
    EXPECT_EQ(fit.tier, 2);
    const auto up = logs.find("preview quality tier up");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].fields.at("tier"), "2");
    EXPECT_EQ(up[0].fields.at("avg_ms"), "10");

    // One peak in the window keeps the tier, however calm the average.
    fit = FitState{};
    fit.tier = 1;
    quality_tier(fit, 10, t0 + 10s);
    quality_tier(fit, 45, t0 + 10s);
    for (int i = 0; i < 20; ++i) quality_tier(fit, 1, t0 + 10s);
    EXPECT_EQ(fit.tier, 1);
}
