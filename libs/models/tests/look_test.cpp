#include <gtest/gtest.h>

#include <cmath>

#include "edit_fixture.hpp"
#include "tarvine/models/look_rules.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

struct Looks : Fixture {
    ClipId video_clip, audio_clip, text_clip, still_clip;
    Looks() {
        video_clip = place(video, r30(0, 50), r30(0, 50));
        audio_clip = place(audio, r30(0, 50), r30(0, 50));
        text_clip = place_generated(text, generator::Text{}, r30(0, 50));
        still_clip = place(video, r30(100, 50), r30(0, 1), still);
    }
};

Param<float> keyed(float a, float b) {
    return Param<float>::keyframed({{0, a, Easing::linear(), {}}, {5, b, Easing::linear(), {}}});
}

TEST(LookEdits, RecordChecksComeFirst) {
    Looks f;
    const ClipId nowhere{999};
    const std::string audio_track = msg(model_error::TrackKindMismatch{f.audio, TrackKind::Audio});
    ColorAdjustments sharp;
    sharp.sharpness = -0.1F;
    ColorAdjustments hue;
    hue.hue = 1.01F;
    expect_refusals(f.p, {
        {"blank LUT on an unknown clip", TARVINE_EDIT(p.set_clip_lut(nowhere, Lut{"   ", 1.0F})),
         "invalid parameter: empty LUT path"},
        {"LUT intensity", TARVINE_EDIT(p.set_clip_lut(f.video_clip, Lut{"a.cube", 1.0001F})),
         "invalid parameter: LUT intensity = 1.0001 out of range [0, 1]"},
        {"keyed LUT intensity", TARVINE_EDIT(p.set_clip_lut(f.video_clip, Lut{"a.cube", keyed(0, 1.2F)})),
         "invalid parameter: LUT intensity = 1.2 out of range [0, 1]"},
        {"clearing a LUT on audio", TARVINE_EDIT(p.set_clip_lut(f.audio_clip, std::nullopt)), audio_track},
        {"unknown filter on an unknown clip", TARVINE_EDIT(p.set_clip_filter(nowhere, Filter{"sepia", 0.5F})),
         "invalid parameter: unknown filter 'sepia'"},
        {"filter on an unknown clip", TARVINE_EDIT(p.set_clip_filter(nowhere, Filter{"warm", 0.5F})),
         msg(model_error::UnknownClip{nowhere})},
        {"sharpness", TARVINE_EDIT(p.set_clip_adjustments(nowhere, sharp)),
         "invalid parameter: sharpness = -0.1 out of range [0, 1]"},
        {"hue", TARVINE_EDIT(p.set_clip_adjustments(f.video_clip, hue)),
         "invalid parameter: hue = 1.01 out of range [-1, 1]"},
        {"chroma shadow",
         TARVINE_EDIT(p.set_clip_chroma_key(nowhere, ChromaKey{{0, 255, 0}, 1.0F, keyed(0.2F, 1.5F)})),
         "invalid parameter: chroma shadow = 1.5 out of range [0, 1]"},
        {"mask size", TARVINE_EDIT(p.set_clip_mask(nowhere, Mask{MaskKind::Circle, 0.0F, Vec2{}, Vec2{0.5F, 0}, 0.0F, 0.0F, false})),
         "invalid parameter: mask size = [0.5, 0] must be finite and > 0"},
    });
}

TEST(LookEdits, WhichClipsTakeWhichLook) {
    Looks f;
    const std::string audio_track = msg(model_error::TrackKindMismatch{f.audio, TrackKind::Audio});
    expect_refusals(f.p, {
        {"mask on text", TARVINE_EDIT(p.set_clip_mask(f.text_clip, Mask{})),
         "invalid parameter: a mask requires a media-backed clip"},
        {"chroma on text", TARVINE_EDIT(p.set_clip_chroma_key(f.text_clip, std::nullopt)),
         "invalid parameter: chroma key requires a media-backed clip"},
        {"stabilize text", TARVINE_EDIT(p.set_clip_stabilize(f.text_clip, StabilizeLevel::Smooth)),
         "invalid parameter: stabilization requires a media-backed clip"},
        {"clear stabilization of a still", TARVINE_EDIT(p.set_clip_stabilize(f.still_clip, std::nullopt)),
         "invalid parameter: stabilization requires video (stills have no motion)"},
        {"mask on audio", TARVINE_EDIT(p.set_clip_mask(f.audio_clip, std::nullopt)), audio_track},
        {"blend on audio", TARVINE_EDIT(p.set_clip_blend_mode(f.audio_clip, BlendMode::Screen)), audio_track},
        {"role on video", TARVINE_EDIT(p.set_clip_audio_role(f.video_clip, AudioRole::Music)),
         msg(model_error::TrackKindMismatch{f.video, TrackKind::Video})},
        {"blur on an unknown clip first",
         TARVINE_EDIT(p.set_clip_motion_blur(ClipId{999}, MotionBlur{true, 800.0F, 8})),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"blur shutter", TARVINE_EDIT(p.set_clip_motion_blur(f.video_clip, MotionBlur{false, 720.5F, 40})),
         "invalid parameter: motion blur shutter_deg = 720.5 out of range [0, 720]"},
        {"blur samples", TARVINE_EDIT(p.set_clip_motion_blur(f.video_clip, MotionBlur{true, 180.0F, 33})),
         "invalid parameter: motion blur samples = 33 out of range [2, 32]"},
    });
    // LUT, filter, blend and adjustments reach generated clips too.
    ASSERT_TRUE(f.p.set_clip_lut(f.text_clip, Lut{"a.cube", 0.0F}));
    ASSERT_TRUE(f.p.set_clip_filter(f.text_clip, Filter{"warm", 1.0F}));
    ASSERT_TRUE(f.p.set_clip_blend_mode(f.text_clip, BlendMode::ColorBurn));
    ColorAdjustments a;
    a.brightness = -1.0F;
    a.vignette = 1.0F;
    ASSERT_TRUE(f.p.set_clip_adjustments(f.text_clip, a));
    EXPECT_EQ(f.clip(f.text_clip).adjust, a);
    ASSERT_TRUE(f.p.set_clip_motion_blur(f.video_clip, MotionBlur{true, 720.0F, 2}));
    ASSERT_TRUE(f.p.set_clip_audio_role(f.audio_clip, AudioRole::Voiceover));
    EXPECT_EQ(f.clip(f.audio_clip).audio_role, AudioRole::Voiceover);
    ASSERT_TRUE(f.p.set_clip_audio_role(f.audio_clip, std::nullopt));
    EXPECT_EQ(f.clip(f.audio_clip).audio_role, std::nullopt);
    ASSERT_TRUE(f.p.set_clip_stabilize(f.video_clip, StabilizeLevel::MaxSmooth));
    ASSERT_TRUE(f.p.set_clip_chroma_key(f.video_clip, ChromaKey{{0, 255, 0}, 1.0F, 0.0F}));
    ASSERT_TRUE(f.p.set_clip_mask(f.video_clip, Mask{}));
    EXPECT_TRUE(f.clip(f.video_clip).mask);
}

TEST(LookEdits, Animations) {
    Looks f;
    const ClipId v = f.video_clip;
    const AnimationRef fade_out{"fade_out", 1, 1, 1};
    expect_refusals(f.p, {
        {"unknown", TARVINE_EDIT(p.set_clip_animation(v, AnimationSlot::In, AnimationRef{"spin_fast", 1, 1, 1})),
         "invalid parameter: unknown animation 'spin_fast'"},
        {"wrong slot", TARVINE_EDIT(p.set_clip_animation(v, AnimationSlot::In, fade_out)),
         "invalid parameter: animation 'fade_out' does not fit that slot"},
        {"text preset on video",
         TARVINE_EDIT(p.set_clip_animation(v, AnimationSlot::In, AnimationRef{"char_typewriter", 1, 1, 1})),
         "invalid parameter: animation 'char_typewriter' is a text preset"},
        {"slow speed", TARVINE_EDIT(p.set_clip_animation(v, AnimationSlot::In, AnimationRef{"fade_in", 0.2F, 1, 1})),
         "invalid parameter: animation speed 0.2 outside [0.25, 4]"},
        {"stagger of a text preset",
         TARVINE_EDIT(p.set_clip_animation(f.text_clip, AnimationSlot::In, AnimationRef{"char_fade_in", 1, 1, 2.5F})),
         "invalid parameter: animation stagger 2.5 outside [0, 2]"},
        {"audio", TARVINE_EDIT(p.set_clip_animation(f.audio_clip, AnimationSlot::In, std::nullopt)),
         msg(model_error::TrackKindMismatch{f.audio, TrackKind::Audio})},
    });
    ASSERT_TRUE(f.p.set_clip_animation(v, AnimationSlot::In, AnimationRef{"fade_in", 4, -0.0F, 7}));
    EXPECT_EQ(f.clip(v).animation_in, (AnimationRef{"fade_in", 4, -0.0F, 1}));
    ASSERT_TRUE(f.p.set_clip_animation(v, AnimationSlot::Out, fade_out));
    ASSERT_TRUE(f.p.set_clip_animation(v, AnimationSlot::Combo, AnimationRef{"pulse", 1, 1, 1}));
    EXPECT_FALSE(f.clip(v).animation_in || f.clip(v).animation_out);
    ASSERT_TRUE(f.p.set_clip_animation(v, AnimationSlot::In, std::nullopt));
    EXPECT_TRUE(f.clip(v).animation_combo);
    ASSERT_TRUE(f.p.set_clip_animation(v, AnimationSlot::In, AnimationRef{"fade_in", 1, 1, 1}));
    EXPECT_FALSE(f.clip(v).animation_combo);
}

TEST(TextCase, AppliesFullMappings) {
    struct Case {
        TextCase c;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {TextCase::Title, "hello  WORLD", "Hello  World"},
        {TextCase::Upper, "straße", "STRASSE"},
        {TextCase::Lower, "ÀB", "àb"},
        {TextCase::Normal, "MiXeD ß", "MiXeD ß"},
        {TextCase::Title, "rock-n-roll", "Rock-n-roll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply_text_case(c.c, c.in), c.out) << c.in;
    }
}

TEST(ChromaKeyCheck, StrengthThenShadow) {
    EXPECT_EQ(validate_chroma_key(1.0F, keyed(0.2F, 1.5F)).error().message(),
              "invalid parameter: chroma shadow = 1.5 out of range [0, 1]");
    EXPECT_EQ(validate_chroma_key(-1.0F, keyed(0.2F, 1.5F)).error().message(),
              "invalid parameter: chroma strength = -1 out of range [0, 1]");
    EXPECT_TRUE(validate_chroma_key(0.0F, 1.0F));
}

}  // namespace
}  // namespace tarvine::models
