#include <gtest/gtest.h>

#include "tarvine/models/clip.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::models {
namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

TimeRange at30(std::int64_t start, std::int64_t dur) {
    return {{start, {30, 1}}, {dur, {30, 1}}};
}

TEST(ClipRecord, NewClipDefaults) {
    const Clip c = Clip::make(ClipId{7}, clip_source::Media{MediaId{1}, at30(0, 10)}, at30(0, 10));
    EXPECT_FALSE(c.freeze_frame);
    EXPECT_FALSE(c.link);
    EXPECT_EQ(c.transform.sample(0.0), (ClipTransform{{0, 0}, {0.5F, 0.5F}, {1, 1}, 0, 1}));
    EXPECT_EQ(c.blend_mode, BlendMode::Normal);
    EXPECT_EQ(c.motion_blur, (MotionBlur{false, 180.0F, 8}));
    EXPECT_TRUE(c.styles.empty());
    EXPECT_EQ(c.speed, (Rational{1, 1}));
    EXPECT_EQ(c.speed_curve, Param<float>(1.0F));
    EXPECT_TRUE(c.preserve_pitch);
    EXPECT_EQ(c.volume, Param<float>(1.0F));
    EXPECT_EQ(c.pan, Param<float>(0.0F));
    EXPECT_EQ(c.crop, Param<CropRect>(CropRect{0, 0, 1, 1}));
    EXPECT_TRUE(c.adjust.is_default());
    EXPECT_TRUE(c.effects.empty());
    EXPECT_FALSE(c.mask || c.chroma_key || c.stabilize || c.filter || c.lut || c.animation_in ||
                 c.animation_out || c.animation_combo || c.audio_role || c.replaceable);
    EXPECT_FALSE(c.text_editable);
}

TEST(ClipRecord, DeepCopyAndEquality) {
    Clip a = Clip::make(ClipId{1}, Generator(generator::Text{"hi", {}}), at30(0, 30));
    a.volume.upsert_keyframe(3, 0.5F, Easing::ease_in());
    a.effects.push_back(EffectInstance{"glow", {{"intensity", Param<float>(0.8F)}}, {}, {}});
    a.styles.shadow = LayerShadow{};
    Clip b = a;
    EXPECT_EQ(a, b);
    b.volume.upsert_keyframe(3, 0.6F, Easing::ease_in());
    EXPECT_NE(a, b);
    b = a;
    b.effects[0].params["intensity"] = Param<float>(0.9F);
    EXPECT_NE(a, b);
    b = a;
    std::get<Generator>(b.content).get<generator::Text>()->style.size = Param<float>(10.0F);
    EXPECT_NE(a, b);
}

TEST(ClipRecord, ColorAdjustmentsKeyframedAtZeroIsNotDefault) {
    ColorAdjustments a;
    a.hue = Param<float>(-0.0F);
    EXPECT_TRUE(a.is_default());
    a.hue.upsert_keyframe(0, 0.0F, Easing::linear());
    EXPECT_FALSE(a.is_default());
}

TEST(ClipRecord, DefaultTextStyle) {
    const TextStyle s;
    EXPECT_EQ(s.font, "");
    EXPECT_EQ(s.size, Param<float>(90.0F));
    EXPECT_EQ(s.fill, Param<Rgba>(Rgba{255, 255, 255, 255}));
    EXPECT_EQ(s.line_spacing, Param<float>(1.2F));
    EXPECT_EQ(s.align_h, TextAlignH::Center);
    EXPECT_EQ(s.align_v, TextAlignV::Middle);
    EXPECT_TRUE(s.wrap);
}

TEST(ProjectRecord, NewProjectAndDeepEquality) {
    auto p = Project::make("untitled", Rational{24, 1});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->schema, ProjectSchema::current());
    EXPECT_EQ(p->timeline.frame_rate, (Rational{24, 1}));
    EXPECT_TRUE(p->timeline.tracks.empty());
    EXPECT_TRUE(p->timeline.canvas.is_default());
    Project copy = *p;
    EXPECT_EQ(copy, *p);
    copy.metadata.author = "me";
    EXPECT_NE(copy, *p);
}

}  // namespace
}  // namespace tarvine::models
