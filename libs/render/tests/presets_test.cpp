#include <gtest/gtest.h>

#include "fixture.hpp"
#include "tarvine/render/resolve.hpp"

namespace tarvine::render {
namespace {

TEST(GlyphMotion, PerCharacterPresets) {
    struct Case {
        const char* preset;
        std::uint8_t phase;
        float progress, intensity, stagger, x;
        GlyphMotion want;
    };
    const Case cases[] = {
        {"char_fade_in", 0, 0.5F, 1, 1, 0.0F, {0, 0, 1, 0, 0.5F / 0.55F}},
        {"char_fade_in", 0, 0.5F, 1, 1, 0.9F, {0, 0, 1, 0, (0.5F - 0.9F * 0.45F) / 0.55F}},
        {"char_fade_in", 0, 0.0F, 1, 1, 0.0F, {0, 0, 1, 0, 0.05F / 0.55F}},
        {"char_slide_in", 0, 0.0F, 2, 1, 0.5F, {48, 0, 1, 0, -1}},
        {"char_fade_in", 0, 0.3F, 0, 1, 0.2F, {0, 0, 1, 0, 1}},
        {"char_pop_in", 1, 0.5F, 1, 1, 0.0F, {0, 0, 1, 0, 1}},
        {"char_fall_away", 1, 1.0F, 1, 1, 0.5F, {0, 28, 0.65F, 0, 0}},
        {"no_such_preset", 2, 0.5F, 1, 1, 0.5F, {0, 0, 1, 0, 1}},
        {"char_fade_in", 0, 0.5F, 1, 3, 0.5F, {0, 0, 1, 0, (0.5F - 0.5F * 0.05F) / 0.95F}},
    };
    for (const Case& c : cases) {
        const TextAnimation a{c.preset, c.progress, c.intensity, c.stagger, c.phase};
        const GlyphMotion m = a.glyph_motion(c.x, 0);
        EXPECT_NEAR(m.offset_x, c.want.offset_x, 1e-4) << c.preset << " x=" << c.x;
        EXPECT_NEAR(m.offset_y, c.want.offset_y, 1e-4) << c.preset << " x=" << c.x;
        EXPECT_NEAR(m.scale, c.want.scale, 1e-4) << c.preset << " x=" << c.x;
        EXPECT_NEAR(m.opacity, c.want.opacity, 1e-4) << c.preset << " x=" << c.x;
    }
    // The acceptance figures, rounded as quoted.
    const TextAnimation fade{"char_fade_in", 0.5F, 1, 1, 0};
    EXPECT_NEAR(fade.glyph_motion(0.0F, 0).opacity, 0.909F, 5e-4);
    EXPECT_NEAR(fade.glyph_motion(0.9F, 9).opacity, 0.17F, 5e-3);
}

TEST(GlyphMotion, JitterDiffersPerGlyphAndHoldsATwelfthOfTheLoop) {
    const TextAnimation a{"char_jitter", 0.30F, 1, 1, 2};
    const auto m = a.glyph_motions(4);
    ASSERT_EQ(m.size(), 4U);
    EXPECT_NE(m[0].offset_x, m[1].offset_x);
    EXPECT_NE(m[1].offset_y, m[2].offset_y);
    // 0.30 and 0.33 share the step floor(12 c) = 3; 0.34 is the next step.
    const TextAnimation same{"char_jitter", 0.33F, 1, 1, 2};
    const TextAnimation next{"char_jitter", 0.34F, 1, 1, 2};
    EXPECT_EQ(same.glyph_motions(4), m);
    EXPECT_NE(next.glyph_motions(4)[0], m[0]);
    EXPECT_TRUE(a.glyph_motions(0).empty());
}

TEST(MotionSamples, ShutterSpreadAndDegenerateCases) {
    testing::Fixture f;
    const auto s = f.track(models::TrackKind::Sticker);
    const auto id = f.generated(s, models::generator::SolidColor{{255, 255, 255, 255}}, 0, 100);
    models::Clip& clip = f.clip(id);
    clip.transform.opacity =
        models::Param<float>::keyframed({{0, 0.0F, {}, std::nullopt}, {100, 1.0F, {}, std::nullopt}});
    const auto run = [&] {
        return resolve::motion_samples(clip, 50, testing::Fixture::kRate, 1920, 1080, 200, 100);
    };

    clip.motion_blur = models::MotionBlur{true, 180.0F, 1};
    auto two = run();
    ASSERT_EQ(two.size(), 2U);
    // Opacity-only keyframes: same centre and size, own opacity at ±shutter/720 of a frame.
    EXPECT_FLOAT_EQ(two[0].opacity, (50.0F - 0.25F) / 100.0F);
    EXPECT_FLOAT_EQ(two[1].opacity, (50.0F + 0.25F) / 100.0F);
    EXPECT_EQ(two[0].center_x, two[1].center_x);
    EXPECT_EQ(two[0].width, 200.0F);
    EXPECT_EQ(two[1].height, 100.0F);

    clip.motion_blur = models::MotionBlur{true, 180.0F, 40};
    EXPECT_EQ(run().size(), 16U);
    clip.motion_blur = models::MotionBlur{true, 0.0F, 8};
    EXPECT_TRUE(run().empty());
    clip.motion_blur = models::MotionBlur{false, 180.0F, 8};
    EXPECT_TRUE(run().empty());
    clip.motion_blur = models::MotionBlur{true, 180.0F, 8};
    clip.transform.opacity = 1.0F;
    EXPECT_TRUE(run().empty());  // nothing keyframed

    // Zero scale at the frame: the base size stays finite and every sample is 0 wide.
    clip.transform.scale = models::Param<models::Scale2>::keyframed(
        {{0, {0.0F, 0.0F}, {}, std::nullopt}, {100, {0.0F, 0.0F}, {}, std::nullopt}});
    const auto zero = resolve::motion_samples(clip, 50, testing::Fixture::kRate, 1920, 1080, 0, 0);
    ASSERT_EQ(zero.size(), 8U);
    EXPECT_EQ(zero[3].width, 0.0F);
}

}  // namespace
}  // namespace tarvine::render
