#include <gtest/gtest.h>

#include <cmath>

#include "edit_fixture.hpp"
#include "tarvine/models/param_edits.hpp"

namespace tarvine::models {
namespace {

using namespace testing;
namespace pt = param_target;

// One clip of each content kind, each with an effect, a mask and a shadow,
// so that only the address, the content and the track decide.
struct Kinds : Fixture {
    ClipId video_clip, audio_clip, text_clip, shape_clip, sticker_clip, layer_clip;
    Kinds() {
        video_clip = place(video, r30(0, 100), r30(0, 100));
        audio_clip = place(audio, r30(0, 100), r30(0, 100));
        text_clip = place_generated(text, generator::Text{"a", {}}, r30(0, 100));
        shape_clip = place_generated(sticker, generator::Shape{}, r30(0, 100));
        const TrackId second = *TrackId::next();
        EXPECT_TRUE(p.timeline.push_track(Track::make(second, TrackKind::Sticker, "More")));
        sticker_clip = place_generated(second, generator::Sticker{"heart"}, r30(0, 100));
        layer_clip = place_generated(effect, generator::Effect{}, r30(0, 100));
        for (ClipId id : all()) {
            Clip& c = clip(id);
            c.effects.push_back(EffectInstance{"glow", {}, {}, {}});
            c.mask = Mask{};
            c.styles.shadow = LayerShadow{Rgba{}, Vec2{}, 0.0F};
        }
    }
    std::vector<ClipId> all() const {
        return {video_clip, audio_clip, text_clip, shape_clip, sticker_clip, layer_clip};
    }
};

TEST(ParamTargets, WhichAddressReachesWhichClip) {
    Kinds k;
    const std::string ok;
    const std::string audio_track = msg(model_error::TrackKindMismatch{k.audio, TrackKind::Audio});
    const std::string not_transform = "invalid parameter: parameter is not a clip transform property";
    const std::string needs_media = "invalid parameter: audio parameters require a media-backed clip";
    const std::string not_generated = "invalid parameter: shape parameters apply only to generated clips";
    const std::string not_shape = "invalid parameter: shape parameters apply only to shape generator clips";
    const std::string not_text = "invalid parameter: text parameters apply only to text generator clips";
    struct Row {
        const char* what;
        ParamTarget target;
        ParamValue value;
        // video, audio, text, shape, sticker, effect layer
        std::array<std::string, 6> outcome;
    };
    const Row rows[] = {
        {"Position", pt::Position{}, Vec2{0.1F, 0.1F}, {ok, audio_track, ok, ok, ok, ok}},
        {"Scale", pt::Scale{}, 2.0F, {ok, audio_track, ok, ok, ok, ok}},
        {"Crop", pt::Crop{}, CropRect{0, 0, 0.5F, 0.5F}, {ok, audio_track, ok, ok, ok, ok}},
        {"Speed", pt::Speed{}, 1.0F,
         {not_transform, audio_track, not_transform, not_transform, not_transform, not_transform}},
        {"Volume", pt::Volume{}, 0.5F, {ok, ok, needs_media, needs_media, needs_media, needs_media}},
        {"Pan", pt::Pan{}, -0.5F, {ok, ok, needs_media, needs_media, needs_media, needs_media}},
        {"Effect", pt::Effect{0, 1}, 2.0F, {ok, audio_track, ok, ok, ok, ok}},
        {"Shape", pt::Shape{ShapeParam::Width}, 100.0F,
         {not_generated, audio_track, not_shape, ok, not_shape, not_shape}},
        {"Text", pt::Text{TextParam::Size}, 50.0F,
         {not_generated, audio_track, ok, not_text, not_text, not_text}},
        {"Look", pt::Look{LookParam::AdjustHue}, 0.5F, {ok, audio_track, ok, ok, ok, ok}},
        {"Look mask", pt::Look{LookParam::MaskFeather}, 0.5F, {ok, audio_track, ok, ok, ok, ok}},
        {"Style", pt::Style{StyleParam::ShadowBlur}, 2.0F, {ok, audio_track, ok, ok, ok, ok}},
    };
    const auto clips = k.all();
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < clips.size(); ++i) {
            // The constant edit and the keyframe edit reach the same clips.
            for (const bool keyframe : {false, true}) {
                Project p = k.p;
                auto r = keyframe ? p.set_param_keyframe(clips[i], row.target, t30(10), row.value,
                                                         Easing::linear(), std::nullopt)
                                  : p.set_param_constant(clips[i], row.target, row.value);
                const std::string got = r ? std::string() : r.error().message();
                EXPECT_EQ(got, row.outcome[i]) << row.what << " on clip kind " << i
                                               << (keyframe ? " (keyframe)" : "");
                EXPECT_EQ(r.has_value(), !(p == k.p)) << row.what << " " << i;
            }
        }
    }
}

TEST(ParamConstant, RefusalsInCheckOrder) {
    Kinds k;
    const ClipId v = k.video_clip;
    const ClipId t = k.text_clip;
    k.clip(v).filter.reset();
    expect_refusals(k.p, {
        {"crop kind before the clip", TARVINE_EDIT(p.set_param_constant(ClipId{999}, pt::Crop{}, 1.0F)),
         "invalid parameter: expected a rect value"},
        {"crop value before the clip",
         TARVINE_EDIT(p.set_param_constant(ClipId{999}, pt::Crop{}, CropRect{0, 0, 2, 1})),
         "invalid parameter: crop: kept region must lie inside the frame"},
        {"volume 10.5", TARVINE_EDIT(p.set_param_constant(ClipId{999}, pt::Volume{}, 10.5F)),
         "invalid parameter: volume must be between 0 and 10"},
        {"volume NaN", TARVINE_EDIT(p.set_param_constant(v, pt::Volume{}, NAN)),
         "invalid parameter: volume must be between 0 and 10"},
        {"pan", TARVINE_EDIT(p.set_param_constant(v, pt::Pan{}, 1.5F)),
         "invalid parameter: pan must be between -1 and 1"},
        {"volume of text", TARVINE_EDIT(p.set_param_constant(t, pt::Volume{}, 1.0F)),
         "invalid parameter: audio parameters require a media-backed clip"},
        {"unknown clip", TARVINE_EDIT(p.set_param_constant(ClipId{999}, pt::Opacity{}, 1.0F)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"look range before presence",
         TARVINE_EDIT(p.set_param_constant(v, pt::Look{LookParam::FilterIntensity}, 1.5F)),
         "invalid parameter: look parameter FilterIntensity = 1.5 is out of range"},
        {"no filter", TARVINE_EDIT(p.set_param_constant(v, pt::Look{LookParam::FilterIntensity}, 0.5F)),
         "invalid parameter: filter is not enabled on this clip"},
        {"look wants a scalar", TARVINE_EDIT(p.set_param_constant(v, pt::Look{LookParam::AdjustHue}, Vec2{})),
         "invalid parameter: expected a scalar value"},
        {"effect index", TARVINE_EDIT(p.set_param_constant(v, pt::Effect{3, 0}, 1.0F)),
         "invalid parameter: effect index 3 out of range"},
        {"opacity", TARVINE_EDIT(p.set_param_constant(v, pt::Opacity{}, 2.0F)),
         "invalid transform: opacity must be in 0..=1"},
    });
    ASSERT_TRUE(k.p.set_param_constant(v, pt::Volume{}, 10.0F));
    EXPECT_EQ(k.clip(v).volume, Param<float>(10.0F));
}

TEST(ParamKeyframe, TicksTangentsAndRefusals) {
    Kinds k;
    const ClipId v = k.video_clip;
    k.p.timeline.clip(v)->timeline = r30(100, 50);
    expect_refusals(k.p, {
        {"tangents on scale",
         TARVINE_EDIT(p.set_param_keyframe(ClipId{999}, pt::Scale{}, t30(100), 1.0F, Easing::linear(),
                                           SpatialTangents{})),
         "invalid parameter: spatial tangents are only supported on position"},
        {"tangent component",
         TARVINE_EDIT(p.set_param_keyframe(v, pt::Position{}, t30(100), Vec2{}, Easing::linear(),
                                           SpatialTangents{{0, 4.5F}, {0, 0}})),
         "invalid parameter: spatial tangent component 4.5 must be finite and within ±4.0"},
        {"crop easing first",
         TARVINE_EDIT(p.set_param_keyframe(v, pt::Crop{}, t30(100), 1.0F, Easing::bezier(2, 0, 0, 1),
                                           std::nullopt)),
         Easing::bezier(2, 0, 0, 1).validate().error().message()},
        {"time rate", TARVINE_EDIT(p.set_param_keyframe(v, pt::Opacity{}, RationalTime{100, k25}, 1.0F,
                                                        Easing::linear(), std::nullopt)),
         rate_msg(k30, k25)},
        {"at the clip end",
         TARVINE_EDIT(p.set_param_keyframe(v, pt::Opacity{}, t30(150), 1.0F, Easing::linear(), std::nullopt)),
         "invalid parameter: keyframe position 150 is outside clip " + v.to_string()},
        {"before the clip",
         TARVINE_EDIT(p.set_param_keyframe(v, pt::Pan{}, t30(99), 0.0F, Easing::linear(), std::nullopt)),
         "invalid parameter: keyframe position 99 is outside clip " + v.to_string()},
        {"audio clip",
         TARVINE_EDIT(p.set_param_keyframe(k.audio_clip, pt::Opacity{}, t30(0), 1.0F, Easing::linear(),
                                           std::nullopt)),
         msg(model_error::TrackKindMismatch{k.audio, TrackKind::Audio})},
    });
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Opacity{}, t30(100), 0.5F, Easing::linear(), std::nullopt));
    EXPECT_EQ(k.clip(v).transform.opacity.keyframes()->front().tick, 0);
    // A second write without tangents clears those of the first.
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Position{}, t30(110), Vec2{}, Easing::linear(),
                                       SpatialTangents{{1, 1}, {-1, 0}}));
    EXPECT_TRUE(k.clip(v).transform.position.keyframes()->front().tangents);
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Position{}, t30(110), Vec2{}, Easing::linear(), std::nullopt));
    EXPECT_FALSE(k.clip(v).transform.position.keyframes()->front().tangents);
}

TEST(ParamKeyframe, Removal) {
    Kinds k;
    const ClipId v = k.video_clip;
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Opacity{}, t30(5), 0.25F, Easing::linear(), std::nullopt));
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Look{LookParam::AdjustHue}, t30(5), 0.25F, Easing::linear(), std::nullopt));
    expect_refusals(k.p, {
        {"no pan keyframe", TARVINE_EDIT(p.remove_param_keyframe(v, pt::Pan{}, t30(7))),
         "invalid parameter: no pan keyframe at 7 to remove"},
        {"pan of text", TARVINE_EDIT(p.remove_param_keyframe(k.text_clip, pt::Pan{}, t30(7))),
         "invalid parameter: audio parameters require a media-backed clip"},
        {"no crop keyframe", TARVINE_EDIT(p.remove_param_keyframe(v, pt::Crop{}, t30(7))),
         "invalid parameter: no crop keyframe at 7 to remove"},
        {"no look keyframe", TARVINE_EDIT(p.remove_param_keyframe(v, pt::Look{LookParam::AdjustHue}, t30(7))),
         "invalid parameter: no AdjustHue keyframe at 7 to remove"},
        {"owner names the clip tick", TARVINE_EDIT(p.remove_param_keyframe(v, pt::Opacity{}, t30(7))),
         "invalid parameter: no Opacity keyframe at tick 7"},
    });
    ASSERT_TRUE(k.p.remove_param_keyframe(v, pt::Opacity{}, t30(5)));
    EXPECT_EQ(k.clip(v).transform.opacity, Param<float>(0.25F));
}

TEST(EasingPresetEdit, RefusalsInCheckOrder) {
    Kinds k;
    const ClipId v = k.video_clip;
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Opacity{}, t30(0), 0.0F, Easing::linear(), std::nullopt));
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Opacity{}, t30(40), 1.0F, Easing::linear(), std::nullopt));
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Rotation{}, t30(0), 0.0F, Easing::linear(), std::nullopt));
    ASSERT_TRUE(k.p.set_param_keyframe(v, pt::Rotation{}, t30(40), 90.0F, Easing::linear(), std::nullopt));
    expect_refusals(k.p, {
        {"crop for any clip",
         TARVINE_EDIT(p.apply_easing_preset(ClipId{999}, pt::Crop{}, t30(0), EasingPreset::BounceOut)),
         "invalid parameter: easing presets are not supported on crop (no safe extrapolation)"},
        {"text fill for any clip",
         TARVINE_EDIT(p.apply_easing_preset(ClipId{999}, pt::Text{TextParam::Fill}, t30(0), EasingPreset::BackOut)),
         "invalid parameter: easing presets are not supported on color parameters"},
        {"style colour",
         TARVINE_EDIT(p.apply_easing_preset(ClipId{999}, pt::Style{StyleParam::GlowColor}, t30(0), EasingPreset::BackOut)),
         "invalid parameter: easing presets are not supported on color parameters"},
        {"effect after the time check",
         TARVINE_EDIT(p.apply_easing_preset(ClipId{999}, pt::Effect{0, 0}, t30(0), EasingPreset::BackOut)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"effect", TARVINE_EDIT(p.apply_easing_preset(v, pt::Effect{0, 0}, t30(0), EasingPreset::BackOut)),
         "invalid parameter: easing presets are not supported on this parameter"},
        {"constant parameter",
         TARVINE_EDIT(p.apply_easing_preset(v, pt::Scale{}, t30(0), EasingPreset::BackOut)),
         "invalid parameter: easing preset requires a keyframed parameter"},
        {"opacity would overshoot 1",
         TARVINE_EDIT(p.apply_easing_preset(v, pt::Opacity{}, t30(0), EasingPreset::ElasticOut)),
         "invalid transform: opacity must be in 0..=1"},
        {"no mask keyframes",
         TARVINE_EDIT(p.apply_easing_preset(v, pt::Look{LookParam::MaskFeather}, t30(0), EasingPreset::BackOut)),
         "invalid parameter: easing preset requires a keyframed parameter"},
    });
    ASSERT_TRUE(k.p.apply_easing_preset(v, pt::Rotation{}, t30(0), EasingPreset::BackOut));
    EXPECT_EQ(k.clip(v).transform.rotation.keyframes()->size(), 3u);
}

TEST(EffectChain, AddMoveRemoveSet) {
    Kinds k;
    const ClipId v = k.video_clip;
    expect_refusals(k.p, {
        {"unknown effect before the clip", TARVINE_EDIT(p.add_effect(ClipId{999}, "warp")),
         "invalid parameter: unknown effect 'warp'"},
        {"audio track", TARVINE_EDIT(p.add_effect(k.audio_clip, "glow")),
         msg(model_error::TrackKindMismatch{k.audio, TrackKind::Audio})},
        {"move from", TARVINE_EDIT(p.move_effect(v, 3, 0)),
         "invalid parameter: effect from index 3 out of range for chain length 1"},
        {"move to", TARVINE_EDIT(p.move_effect(v, 0, 1)),
         "invalid parameter: effect to index 1 out of range for chain length 1"},
        {"move unknown clip", TARVINE_EDIT(p.move_effect(ClipId{999}, 0, 0)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"remove index", TARVINE_EDIT(p.remove_effect(v, 1)), "invalid parameter: effect index 1 out of range"},
        {"set index", TARVINE_EDIT(p.set_effect_param(v, 1, 0, 0.5F)),
         "invalid parameter: effect index 1 out of range"},
        {"set range", TARVINE_EDIT(p.set_effect_param(v, 0, 1, 4.5F)),
         "invalid parameter: intensity = 4.5 out of range [0, 4]"},
    });
    EXPECT_EQ(*k.p.add_effect(v, "vignette"), 1u);
    EXPECT_EQ(*k.p.add_effect(v, "pixelate"), 2u);
    ASSERT_TRUE(k.p.move_effect(v, 0, 2));
    auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& e : k.clip(v).effects) out.push_back(e.effect_id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"vignette", "pixelate", "glow"}));
    ASSERT_TRUE(k.p.move_effect(v, 2, 0));
    EXPECT_EQ(ids(), (std::vector<std::string>{"glow", "vignette", "pixelate"}));
    ASSERT_TRUE(k.p.move_effect(v, 1, 1));
    ASSERT_TRUE(k.p.remove_effect(v, 0));
    EXPECT_EQ(ids(), (std::vector<std::string>{"vignette", "pixelate"}));
    ASSERT_TRUE(k.p.set_effect_param(v, 1, 0, 16.0F));
    EXPECT_EQ(k.clip(v).effects[1].params.at("size"), Param<float>(16.0F));
}

TEST(ClipTransformEdit, ClampsTheTimeIntoTheClip) {
    Kinds k;
    const ClipId v = k.video_clip;
    k.clip(v).timeline = r30(100, 50);
    k.clip(v).transform.position.upsert_keyframe(0, Vec2{}, Easing::linear());
    const ClipTransform moved{{0.5F, 0.5F}, {0.5F, 0.5F}, {1, 1}, 0, 0.5F};
    expect_refusals(k.p, {
        {"opacity before the clip", TARVINE_EDIT(p.set_clip_transform(ClipId{999}, ClipTransform{{}, {}, {1, 1}, 0, 2}, std::nullopt)),
         "invalid transform: opacity must be in 0..=1"},
        {"audio", TARVINE_EDIT(p.set_clip_transform(k.audio_clip, moved, std::nullopt)),
         msg(model_error::TrackKindMismatch{k.audio, TrackKind::Audio})},
        {"rate", TARVINE_EDIT(p.set_clip_transform(v, moved, RationalTime{0, k25})), rate_msg(k30, k25)},
    });
    ASSERT_TRUE(k.p.set_clip_transform(v, moved, t30(0)));
    ASSERT_TRUE(k.p.set_clip_transform(v, moved, t30(1000)));
    const auto& keys = *k.clip(v).transform.position.keyframes();
    EXPECT_EQ(keys.front().tick, 0);
    EXPECT_EQ(keys.back().tick, 49);
    EXPECT_EQ(k.clip(v).transform.opacity, Param<float>(0.5F));
    ASSERT_TRUE(k.p.set_clip_transform(v, moved, std::nullopt));
    EXPECT_EQ(k.clip(v).transform.position, Param<Vec2>(Vec2{0.5F, 0.5F}));
}

TEST(LookParams, AddressesAndRanges) {
    Clip c = Clip::make(ClipId{1}, Generator(generator::Text{}), r30(0, 10));
    EXPECT_EQ(look_param_mut(c, LookParam::LutIntensity).error().message(),
              "invalid parameter: LUT is not enabled on this clip");
    EXPECT_EQ(look_param_mut(c, LookParam::ChromaShadow).error().message(),
              "invalid parameter: chroma key is not enabled on this clip");
    EXPECT_EQ(look_param_mut(c, LookParam::MaskSize).error().message(),
              "invalid parameter: look parameter MaskSize is routed through the mask param helpers");
    EXPECT_EQ(*look_param_mut(c, LookParam::AdjustVignette), &c.adjust.vignette);
    EXPECT_TRUE(check_look_value(LookParam::AdjustHue, -1.0F));
    EXPECT_FALSE(check_look_value(LookParam::AdjustSharpness, -0.1F));
    EXPECT_EQ(check_look_value(LookParam::AdjustHue, 1.01F).error().message(),
              "invalid parameter: look parameter AdjustHue = 1.01 is out of range");
    std::optional<Mask> none;
    EXPECT_EQ(apply_mask_easing_preset(none, LookParam::MaskCenter, 0, EasingPreset::BackOut).error().message(),
              "invalid parameter: clip has no mask");
    EXPECT_EQ(apply_mask_easing_preset(none, LookParam::AdjustHue, 0, EasingPreset::BackOut).error().message(),
              "invalid parameter: look parameter AdjustHue is not a mask geometry param");
}

}  // namespace
}  // namespace tarvine::models
