#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "edit_fixture.hpp"
#include "tarvine/engine/clip_property_actions.hpp"
#include "tarvine/engine/param_actions.hpp"
#include "tarvine/models/generator.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using models::ClipId;
namespace pt = models::param_target;

namespace {

class ClipProperties : public ::testing::Test, public EditFixture {
protected:
    // A title on the text track over [0, 60).
    ClipId title = [this] {
        auto clip = models::Clip::make(ClipId::next().value(),
                                       models::Generator{models::generator::Text{"Title", {}}}, r30(0, 60));
        return live().timeline.insert_clip(text, std::move(clip)).value();
    }();
};

struct Case {
    std::string what;
    std::function<Action(EditFixture&)> action;
};

// Every kind that edits one clip in place: what it does to C (or the title).
std::vector<Case> one_clip_edits() {
    return {
        {"set generator",
         [](EditFixture&) { return Action{action::SetGenerator{ClipId{}, models::Generator{models::generator::Text{"New", {}}}}}; }},
        {"set source", [](EditFixture& f) { return Action{action::SetClipSource{f.c, f.movie, r30(200, 60)}}; }},
        {"set replaceable",
         [](EditFixture& f) { return Action{action::SetClipReplaceable{f.c, models::Replaceable{1, models::SlotMedia::VideoOnly, "Hero"}}}; }},
        {"set text editable", [](EditFixture&) { return Action{action::SetTextEditable{ClipId{}, true}}; }},
        {"set transform",
         [](EditFixture& f) { return Action{action::SetClipTransform{f.c, models::ClipTransform{{0.1F, 0.2F}, {0.5F, 0.5F}, {2.0F, 2.0F}, 45.0F, 0.5F}, std::nullopt}}; }},
        {"set speed", [](EditFixture& f) { return Action{action::SetClipSpeed{f.c, {2, 1}, true}}; }},
        {"set pitch", [](EditFixture& f) { return Action{action::SetClipPitch{f.c, false}}; }},
        {"set crop",
         [](EditFixture& f) { return Action{action::SetClipCrop{f.c, {0.1F, 0.1F, 0.5F, 0.5F}, true, false, std::nullopt}}; }},
        {"set audio", [](EditFixture& f) { return Action{action::SetClipAudio{f.c, 0.5F, t30(10), t30(5)}}; }},
        {"set denoise", [](EditFixture& f) { return Action{action::SetDenoise{f.c, true}}; }},
        {"trim", [](EditFixture& f) { return Action{action::TrimClip{f.c, r30(160, 40)}}; }},
        {"clear beats", [](EditFixture& f) { return Action{action::ClearBeats{f.c}}; }},
        {"keyframe",
         [](EditFixture& f) { return Action{action::SetParamKeyframe{f.c, pt::Opacity{}, t30(170), 0.25F, {}, std::nullopt}}; }},
        {"constant", [](EditFixture& f) { return Action{action::SetParamConstant{f.c, pt::Rotation{}, 90.0F}}; }},
        {"add effect", [](EditFixture& f) { return Action{action::AddEffect{f.c, "vignette"}}; }},
        {"set mask", [](EditFixture& f) { return Action{action::SetClipMask{f.c, models::Mask{}}}; }},
        {"set blend mode", [](EditFixture& f) { return Action{action::SetClipBlendMode{f.c, models::BlendMode::Screen}}; }},
        {"set motion blur", [](EditFixture& f) { return Action{action::SetMotionBlur{f.c, models::MotionBlur{true, 90.0F, 4}}}; }},
        {"set layer styles",
         [](EditFixture& f) {
             models::LayerStyles styles;
             styles.glow = models::LayerGlow{};
             return Action{action::SetClipLayerStyles{f.c, styles}};
         }},
        {"set chroma key", [](EditFixture& f) { return Action{action::SetClipChroma{f.c, models::ChromaKey{{0, 255, 0}, 0.5F, 0.2F}}}; }},
        {"set stabilize", [](EditFixture& f) { return Action{action::SetClipStabilize{f.c, models::StabilizeLevel::Smooth}}; }},
        {"set filter", [](EditFixture& f) { return Action{action::SetClipFilter{f.c, models::Filter{"warm", 0.5F}}}; }},
        {"set lut", [](EditFixture& f) { return Action{action::SetClipLut{f.c, models::Lut{"/tmp/look.cube", 0.7F}}}; }},
        {"set adjustments",
         [](EditFixture& f) {
             models::ColorAdjustments adjust;
             adjust.contrast = 0.3F;
             adjust.vignette = 0.5F;
             return Action{action::SetClipAdjustments{f.c, adjust}};
         }},
        {"set animation",
         [](EditFixture& f) { return Action{action::SetClipAnimation{f.c, models::AnimationSlot::In, models::AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F}}}; }},
    };
}

}  // namespace

TEST_F(ClipProperties, EachKindReportsUpdatedAndUndoesTheWholeClip) {
    for (const auto& item : one_clip_edits()) {
        EditFixture f;
        // The title stands in for the kinds that need a generated clip.
        auto title_clip = models::Clip::make(ClipId::next().value(),
                                             models::Generator{models::generator::Text{"Title", {}}}, r30(0, 60));
        const ClipId title_id = EngineTestAccess::project(f.engine).timeline.insert_clip(f.text, std::move(title_clip)).value();
        EngineTestAccess::project(f.engine).clip(f.c)->beats = {160, 170};
        Action act = item.action(f);
        ClipId target = f.c;
        std::visit(
            [&](auto& payload) {
                if constexpr (requires { payload.clip; }) {
                    if (payload.clip.value == 0) {
                        payload.clip = title_id;
                    }
                    target = payload.clip;
                }
            },
            act);
        const models::Project before = f.engine.project();
        auto out = f.engine.apply(std::move(act));
        ASSERT_TRUE(out.has_value()) << item.what << ": " << out.error().message();
        EXPECT_EQ(std::get<outcome::Edited>(*out).change, ProjectChange{change::Updated{target}}) << item.what;
        EXPECT_FALSE(f.engine.project() == before) << item.what << ": nothing changed";
        f.expect_undo_redo(before, f.engine.project(), item.what);
    }
}

TEST_F(ClipProperties, UnknownClipComesFirstWhateverThePayload) {
    const ClipId ghost{999999};
    const std::vector<Action> actions = {
        action::SetClipSource{ghost, models::MediaId{424242}, r30(0, -1)},
        action::SetClipTransform{ghost, models::ClipTransform{{0, 0}, {0, 0}, {-1.0F, 0.0F}, 0, 7.0F}, std::nullopt},
        action::SetClipSpeed{ghost, {-1, 0}, false},
        action::SetClipCrop{ghost, {std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}, false, false, std::nullopt},
        action::SetClipAudio{ghost, 50.0F, {1, {25, 1}}, t30(-1)},
        action::TrimClip{ghost, r30(0, 0)},
        action::ClearBeats{ghost},
        action::SetParamKeyframe{ghost, pt::Speed{}, {0, {25, 1}}, 0.5F, {}, std::nullopt},
        action::RemoveParamKeyframe{ghost, pt::Opacity{}, t30(-4)},
        action::SetParamConstant{ghost, pt::Opacity{}, models::Vec2{}},
        action::ApplyEasingPreset{ghost, pt::Crop{}, t30(0), models::EasingPreset::BackOut},
        action::AddEffect{ghost, "no-such-effect"},
        action::RemoveEffect{ghost, 7},
        action::MoveEffect{ghost, 3, 4},
        action::SetEffectParam{ghost, 9, 9, std::numeric_limits<float>::infinity()},
        action::SetClipFilter{ghost, models::Filter{"no-such-filter", 3.0F}},
        action::SetClipLut{ghost, models::Lut{"", -1.0F}},
        action::SetClipChroma{ghost, models::ChromaKey{{0, 0, 0}, 9.0F, 9.0F}},
        action::SetMotionBlur{ghost, models::MotionBlur{true, 9999.0F, 1}},
        action::SetAudioRole{ghost, models::AudioRole::Music},
    };
    for (const auto& act : actions) {
        expect_refused(act, unknown_clip_text(ghost), std::string(kind_name(act)));
    }
}

TEST_F(ClipProperties, RefusalsInCheckOrder) {
    struct Refusal {
        std::string what;
        Action action;
        std::string text;
    };
    const std::string overlap = "clip overlaps an existing clip on " + video.to_string();
    const std::vector<Refusal> cases = {
        {"speed must be positive", action::SetClipSpeed{c, {0, 1}, false},
         "invalid parameter: speed must be positive"},
        {"slower clip runs into the next one", action::SetClipSpeed{b, {1, 2}, false}, overlap},
        {"trim over a neighbour", action::TrimClip{b, r30(60, 100)}, overlap},
        {"trim to nothing", action::TrimClip{b, r30(60, 0)}, kInvalidRange},
        {"generator on a media clip", action::SetGenerator{c, models::Generator{models::generator::Text{"x", {}}}},
         "track " + video.to_string() + " (Video) cannot hold this clip"},
        {"text editable on a media clip", action::SetTextEditable{c, true},
         "invalid parameter: text editability applies only to text generator clips"},
        {"pitch on a title", action::SetClipPitch{title, true},
         "invalid parameter: pitch lock requires a media-backed clip"},
        {"beats on a title", action::ClearBeats{title}, "invalid parameter: beats require a media-backed clip"},
        {"keyframe past the clip", action::SetParamKeyframe{c, pt::Opacity{}, t30(210), 0.5F, {}, std::nullopt},
         "invalid parameter: keyframe position 210 is outside clip " + c.to_string()},
        {"keyframe on speed", action::SetParamKeyframe{c, pt::Speed{}, t30(160), 0.5F, {}, std::nullopt},
         "invalid parameter: parameter is not a clip transform property"},
        {"constant of the wrong kind", action::SetParamConstant{c, pt::Opacity{}, models::Vec2{}},
         "invalid parameter: expected a scalar value"},
        {"preset on crop", action::ApplyEasingPreset{c, pt::Crop{}, t30(900), models::EasingPreset::BounceOut},
         "invalid parameter: easing presets are not supported on crop (no safe extrapolation)"},
        {"unknown effect", action::AddEffect{c, "no-such-effect"}, "invalid parameter: unknown effect 'no-such-effect'"},
        {"remove from an empty chain", action::RemoveEffect{c, 0}, "invalid parameter: effect index 0 out of range"},
        {"move in an empty chain", action::MoveEffect{c, 0, 5},
         "invalid parameter: effect from index 0 out of range for chain length 0"},
        {"effect param in an empty chain", action::SetEffectParam{c, 0, 0, 1.0F},
         "invalid parameter: effect index 0 out of range"},
        {"unknown filter", action::SetClipFilter{c, models::Filter{"no-such-filter", 0.5F}},
         "invalid parameter: unknown filter 'no-such-filter'"},
        {"motion blur shutter", action::SetMotionBlur{c, models::MotionBlur{true, 721.0F, 8}},
         "invalid parameter: motion blur shutter_deg = 721 out of range [0, 720]"},
        {"audio role off an audio track", action::SetAudioRole{c, models::AudioRole::Music},
         "track " + video.to_string() + " (Video) cannot hold this clip"},
        {"stabilize a title", action::SetClipStabilize{title, models::StabilizeLevel::Smooth},
         "invalid parameter: stabilization requires a media-backed clip"},
    };
    for (const auto& item : cases) {
        expect_refused(item.action, item.text, item.what);
    }
}

TEST_F(ClipProperties, EffectParamIndexBeyondThirtyTwoBitsNamesNoParameter) {
    ASSERT_TRUE(engine.apply(action::AddEffect{c, "vignette"}).has_value());
    const std::uint64_t wide = (std::uint64_t{1} << 32) + 0;  // would wrap to the first parameter
    expect_refused(action::SetEffectParam{c, 0, wide, 0.5F},
                   "invalid parameter: effect 'vignette' has no parameter at index 4294967296");
}

TEST_F(ClipProperties, FasterClipDropsTheTransitionInsideItsOwnUndo) {
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::SetClipSpeed{b, {2, 1}, false}).has_value());
    EXPECT_EQ(clip(b).timeline, r30(60, 45));
    ASSERT_EQ(track(video).transitions.size(), 1u);
    const models::Project after = engine.project();
    // An unrelated guarded edit afterwards keeps only its own change.
    ASSERT_TRUE(engine.apply(action::MoveClip{c, video, t30(170)}).has_value());
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == after);
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(ClipProperties, TrimThatOpensAGapDropsTheTransition) {
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::TrimClip{a, r30(0, 50)}).has_value());
    ASSERT_EQ(track(video).transitions.size(), 1u);
    EXPECT_EQ(track(video).transitions[0].left, b);
    expect_undo_redo(before, engine.project(), "trim");
}

TEST_F(ClipProperties, AudioRoleOnAnAudioClipUndoesExactly) {
    const ClipId music = place(live(), audio, r30(0, 90), r30(0, 90));
    const models::Project before = engine.project();
    auto out = engine.apply(action::SetAudioRole{music, models::AudioRole::Music});
    EXPECT_EQ(change_of(out), ProjectChange{change::Updated{music}});
    EXPECT_EQ(clip(music).audio_role, models::AudioRole::Music);
    expect_undo_redo(before, engine.project(), "audio role");
}

TEST_F(ClipProperties, ComboAnimationClearsInAndOutAndUndoBringsThemBack) {
    ASSERT_TRUE(engine.apply(action::SetClipAnimation{c, models::AnimationSlot::In, models::AnimationRef{"fade_in", 1, 1, 1}}).has_value());
    ASSERT_TRUE(engine.apply(action::SetClipAnimation{c, models::AnimationSlot::Out, models::AnimationRef{"fade_out", 1, 1, 1}}).has_value());
    const models::Project before = engine.project();
    ASSERT_TRUE(engine.apply(action::SetClipAnimation{c, models::AnimationSlot::Combo, models::AnimationRef{"pulse", 1, 1, 1}}).has_value());
    EXPECT_FALSE(clip(c).animation_in.has_value());
    EXPECT_FALSE(clip(c).animation_out.has_value());
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}

TEST_F(ClipProperties, ClearBeatsRecordsOnlyTheList) {
    live().clip(c)->beats = {150, 180};
    auto out = engine.apply(action::ClearBeats{c});
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(clip(c).beats.empty());
    ASSERT_TRUE(engine.undo());
    EXPECT_EQ(clip(c).beats, (std::vector<std::int64_t>{150, 180}));
    // Without beats it still succeeds, and its undo writes the empty list back.
    ASSERT_TRUE(engine.apply(action::ClearBeats{b}).has_value());
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(clip(b).beats.empty());
}

TEST_F(ClipProperties, EffectMoveInPlaceStillRecordsAndUndoRestoresTheChain) {
    for (const char* id : {"vignette", "glow", "grain"}) {
        ASSERT_TRUE(engine.apply(action::AddEffect{c, id}).has_value());
    }
    ASSERT_TRUE(engine.apply(action::SetEffectParam{c, 0, 0, 0.5F}).has_value());
    const models::Project before = engine.project();
    auto same = engine.apply(action::MoveEffect{c, 1, 1});
    ASSERT_TRUE(same.has_value());
    EXPECT_TRUE(engine.project() == before);
    ASSERT_TRUE(engine.apply(action::MoveEffect{c, 0, 2}).has_value());
    EXPECT_EQ(clip(c).effects[2].effect_id, "vignette");
    ASSERT_TRUE(engine.apply(action::RemoveEffect{c, 0}).has_value());
    ASSERT_TRUE(engine.undo());
    ASSERT_TRUE(engine.undo());
    ASSERT_TRUE(engine.undo());
    EXPECT_TRUE(engine.project() == before);
}
