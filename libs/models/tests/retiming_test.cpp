#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "edit_fixture.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/speed_curve.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

Param<float> preset(const char* name) { return Param<float>::keyframed(*speed_ramp_preset(name)); }

Clip media_clip(TimeRange timeline, TimeRange source) {
    return Clip::make(ClipId{1}, clip_source::Media{MediaId{1}, source}, timeline);
}

TEST(LocalTick, ClampsIntoTheClip) {
    const Clip c = media_clip(r30(100, 50), r30(0, 50));
    EXPECT_EQ(local_tick(c, 90), 0);
    EXPECT_EQ(local_tick(c, 120), 20);
    EXPECT_EQ(local_tick(c, 200), 49);
    EXPECT_DOUBLE_EQ(local_time(c, 120.5), 20.5);
    EXPECT_DOUBLE_EQ(local_time(c, 1000.0), 49.0);
    const Clip one = media_clip(r30(100, 1), r30(0, 1));
    EXPECT_EQ(local_tick(one, 100), 0);
    EXPECT_EQ(local_tick(one, 5000), 0);
    // Far-apart ticks do not overflow.
    EXPECT_EQ(local_tick(c, std::numeric_limits<std::int64_t>::min()), 0);
}

TEST(SourceTimeAt, SpeedReversalRatesAndFreeze) {
    struct Case {
        const char* what;
        Rational speed;
        bool reversed;
        bool freeze;
        TimeRange source;
        std::int64_t at;
        std::optional<std::int64_t> want;
    };
    const Case cases[] = {
        {"speed 2", {2, 1}, false, false, r30(0, 100), 110, 20},
        {"speed 2 reversed", {2, 1}, true, false, r30(0, 100), 110, 79},
        {"clamped at the end", {2, 1}, false, false, r30(0, 100), 160, 99},
        {"clamped reversed", {2, 1}, true, false, r30(0, 100), 160, 0},
        {"speed 1/3 truncates", {1, 3}, false, false, r30(0, 100), 110, 3},
        {"25/1 source rounds", {1, 1}, false, false, r25(0, 100), 110, 8},
        {"source start added", {1, 1}, false, false, r30(40, 100), 105, 45},
        {"one tick before", {1, 1}, false, false, r30(0, 100), 99, std::nullopt},
        {"at the end", {1, 1}, false, false, r30(0, 100), 200, std::nullopt},
        {"freeze frame", {2, 1}, true, true, r30(7, 1), 150, 7},
    };
    for (const auto& c : cases) {
        Clip clip = media_clip(r30(100, 100), c.source);
        clip.speed = c.speed;
        clip.reversed = c.reversed;
        clip.freeze_frame = c.freeze;
        auto got = source_time_at(clip, t30(c.at));
        ASSERT_TRUE(got.has_value()) << c.what;
        ASSERT_EQ(got->has_value(), c.want.has_value()) << c.what;
        if (c.want) {
            EXPECT_EQ(**got, (RationalTime{*c.want, c.source.start.rate})) << c.what;
        }
    }
}

TEST(SourceTimeAt, RefusesOtherRatesAndUnusableSpeeds) {
    Clip clip = media_clip(r30(100, 100), r30(0, 100));
    EXPECT_EQ(source_time_at(clip, {110, k25}).error().message(),
              "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 30, den: 1 }");
    // A generated clip shows no source time.
    const Clip text = Clip::make(ClipId{2}, Generator(generator::Text{}), r30(100, 100));
    EXPECT_EQ(*source_time_at(text, t30(110)), std::nullopt);
    // Speeds from a hand-edited file are never divided by when not positive.
    for (const Rational bad : {Rational{1, 0}, Rational{1, -2}, Rational{0, 1}}) {
        clip.speed = bad;
        EXPECT_EQ(source_time_at(clip, t30(110)).error().message(),
                  "invalid parameter: speed must be positive");
    }
}

TEST(SourceTimeAt, RampPresetsCoverTheSourceOnceAndNeverGoBack) {
    Clip clip = media_clip(r30(0, 100), r30(0, 150));
    clip.speed_curve = preset("ramp_up");
    EXPECT_EQ((*source_time_at(clip, t30(0)))->value, 0);
    EXPECT_EQ((*source_time_at(clip, t30(50)))->value, 39);  // round(150 × 0.2875 / 1.1)
    for (const char* name : {"ramp_up", "ramp_down", "montage", "hero", "bullet", "jump_cut",
                             "flash_in", "flash_out"}) {
        clip.speed_curve = preset(name);
        std::int64_t prev = -1;
        for (std::int64_t t = 0; t < 100; ++t) {
            const std::int64_t v = (*source_time_at(clip, t30(t)))->value;
            EXPECT_GE(v, prev) << name << " at " << t;
            prev = v;
        }
        EXPECT_GE(prev, 140) << name;  // the last tick shows the end of the source
        EXPECT_LE(prev, 149) << name;
    }
    // A constant curve other than 1 rules instead of `speed`.
    clip.speed_curve = Param<float>(2.0F);
    clip.speed = {1, 0};
    EXPECT_EQ((*source_time_at(clip, t30(50)))->value, 75);
}

TEST(SpeedCurve, Progress) {
    EXPECT_DOUBLE_EQ(speed_curve_progress(Param<float>(2.5F), 0.5), 1.25);
    EXPECT_DOUBLE_EQ(speed_curve_progress(Param<float>(1.0F), 0.3), 0.3);
    EXPECT_DOUBLE_EQ(speed_curve_progress(Param<float>(1.0F), 7.0), 1.0);
    EXPECT_DOUBLE_EQ(speed_curve_progress(Param<float>(1.0F), std::nan("")), 0.0);
    const auto ramp_up = preset("ramp_up");
    EXPECT_NEAR(speed_curve_progress(ramp_up, 0.5), 0.2 + 2.1 * 0.125 / 3, 1e-6);
    EXPECT_NEAR(speed_curve_progress(ramp_up, 1.0), 0.4 + 2.1 / 3, 1e-6);
    // Before the first and after the last keyframe the speed is held.
    const auto held = Param<float>::keyframed({{200, 2.0F, Easing::linear(), {}},
                                               {600, 4.0F, Easing::hold(), {}}});
    EXPECT_NEAR(speed_curve_progress(held, 0.1), 0.2, 1e-9);
    EXPECT_NEAR(speed_curve_progress(held, 1.0), 0.4 + 0.4 * 3.0 + 0.4 * 4.0, 1e-6);
}

TEST(SpeedCurve, PresetsByExactName) {
    const auto bullet = *speed_ramp_preset("bullet");
    ASSERT_EQ(bullet.size(), 4u);
    EXPECT_EQ(bullet[1].tick, 400);
    EXPECT_EQ(bullet[1].value, 0.25F);
    EXPECT_EQ(bullet[1].easing, Easing::ease_in_out());
    EXPECT_EQ(bullet[3].easing, Easing::linear());
    EXPECT_EQ(speed_ramp_preset("hero")->at(1).value, 0.3F);
    EXPECT_EQ(speed_ramp_preset("Hero"), std::nullopt);
    EXPECT_EQ(speed_ramp_preset("slow"), std::nullopt);
    for (const char* name : {"ramp_up", "ramp_down", "montage", "hero", "bullet", "jump_cut",
                             "flash_in", "flash_out"}) {
        EXPECT_TRUE(validate_speed_curve(preset(name)).has_value()) << name;
    }
}

TEST(SpeedCurve, SplitAtHalf) {
    struct Key {
        std::int64_t tick;
        float value;
        Easing easing;
    };
    struct Case {
        const char* name;
        std::vector<Key> before, after;
    };
    const float third = 1.0F / 3, two_thirds = 2.0F / 3;
    const Case cases[] = {
        {"montage",
         {{0, 2.0F, Easing::ease_in_out()}, {1000, 0.5F, Easing::linear()}},
         {{0, 0.5F, Easing::ease_in_out()}, {1000, 2.0F, Easing::linear()}}},
        {"ramp_up",
         {{0, 0.4F, Easing::bezier(third, 0, two_thirds, third)}, {1000, 0.925F, Easing::linear()}},
         {{0, 0.925F, Easing::bezier(third, 2.0F / 9, two_thirds, 5.0F / 9)},
          {1000, 2.5F, Easing::linear()}}},
    };
    auto expect_keys = [](const Param<float>& p, const std::vector<Key>& want, const char* what) {
        const auto& keys = *p.keyframes();
        ASSERT_EQ(keys.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(keys[i].tick, want[i].tick) << what << " " << i;
            EXPECT_NEAR(keys[i].value, want[i].value, 1e-5) << what << " " << i;
            EXPECT_EQ(keys[i].easing.kind, want[i].easing.kind) << what << " " << i;
            for (int j = 0; j < 4; ++j) {
                EXPECT_NEAR(keys[i].easing.points[j], want[i].easing.points[j], 1e-5)
                    << what << " " << i;
            }
        }
    };
    for (const auto& c : cases) {
        auto parts = speed_curve_split(preset(c.name), 0.5);
        ASSERT_TRUE(parts.has_value()) << c.name << ": " << parts.error().message();
        expect_keys(parts->first, c.before, c.name);
        expect_keys(parts->second, c.after, c.name);
    }
}

TEST(SpeedCurve, SplitRefusals) {
    const auto ramp = preset("ramp_up");
    struct Case {
        Param<float> curve;
        double x;
        const char* message;
    };
    const auto near_cut = Param<float>::keyframed(
        {{0, 1.0F, Easing::linear(), {}}, {500, 2.0F, Easing::linear(), {}},
         {1000, 1.0F, Easing::linear(), {}}});
    const Case cases[] = {
        {ramp, 0.0, "invalid parameter: speed-ramp split must lie strictly inside the clip"},
        {ramp, 1.0, "invalid parameter: speed-ramp split must lie strictly inside the clip"},
        {ramp, std::nan(""), "invalid parameter: speed-ramp split must lie strictly inside the clip"},
        // The keyframe at 500 lands on tick 0 of the part after a cut at 0.4999.
        {near_cut, 0.4999, "invalid parameter: speed-ramp keyframe is too close to the split boundary"},
        {near_cut, 0.5001, "invalid parameter: speed-ramp keyframe is too close to the split boundary"},
    };
    for (const auto& c : cases) {
        auto r = speed_curve_split(c.curve, c.x);
        ASSERT_FALSE(r.has_value()) << c.x;
        EXPECT_EQ(r.error().message(), c.message) << c.x;
    }
    // A constant curve stays whole on both sides.
    auto whole = speed_curve_split(Param<float>(2.0F), 0.3);
    EXPECT_EQ(whole->first, Param<float>(2.0F));
    EXPECT_EQ(whole->second, Param<float>(2.0F));
}

TEST(SpeedCurve, ValidateRange) {
    EXPECT_EQ(validate_speed_curve(Param<float>(0.01F)).error().message(),
              "invalid parameter: speed ramp value 0.01 must be within 0.05..=100");
    EXPECT_TRUE(validate_speed_curve(Param<float>(0.05F)).has_value());
    EXPECT_TRUE(validate_speed_curve(Param<float>(100.0F)).has_value());
    EXPECT_FALSE(validate_speed_curve(Param<float>(std::nanf(""))).has_value());
}

}  // namespace
}  // namespace tarvine::models
