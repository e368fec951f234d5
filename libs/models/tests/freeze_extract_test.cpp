#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "tarvine/models/clip_ops.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

Clip source_clip() {
    Clip c = Clip::make(ClipId{500}, clip_source::Media{MediaId{1}, r30(20, 60)}, r30(100, 50));
    c.link = LinkId{3};
    c.transform.opacity = Param<float>::keyframed(
        {{0, 0.0F, Easing::linear(), {}}, {10, 1.0F, Easing::linear(), {}}});
    c.crop = Param<CropRect>::keyframed({{0, CropRect{0, 0, 1, 1}, Easing::linear(), {}},
                                         {10, CropRect{0.5F, 0, 0.5F, 1}, Easing::linear(), {}}});
    c.effects.push_back(EffectInstance{"glow", {{"radius", Param<float>::keyframed({{0, 0.0F, Easing::linear(), {}}, {10, 10.0F, Easing::linear(), {}}})}}, {}, {}});
    c.volume = Param<float>::keyframed({{0, 0.0F, Easing::linear(), {}}, {10, 1.0F, Easing::linear(), {}}});
    c.speed = {2, 1};
    c.reversed = true;
    c.fade_in = 4;
    c.beats = {25, 30};
    c.mask = Mask{};
    c.blend_mode = BlendMode::Screen;
    c.animation_in = AnimationRef{"fade_in", 1, 1, 1};
    c.replaceable = Replaceable{1, SlotMedia::Any, std::nullopt};
    return c;
}

TEST(FreezeFrame, HoldsTheLookAtTheRangeStart) {
    const Clip c = source_clip();
    auto frozen = freeze_frame_at(c, t30(79), r30(105, 30));
    ASSERT_TRUE(frozen.has_value()) << frozen.error().message();
    EXPECT_NE(frozen->id, c.id);
    EXPECT_EQ(frozen->link, std::nullopt);
    EXPECT_EQ(frozen->content, (ClipSource{clip_source::Media{MediaId{1}, r30(79, 1)}}));
    EXPECT_EQ(frozen->timeline, r30(105, 30));
    EXPECT_TRUE(frozen->freeze_frame);
    EXPECT_EQ(frozen->transform.opacity, Param<float>(0.5F));
    EXPECT_EQ(frozen->crop, Param<CropRect>(CropRect{0.25F, 0, 0.75F, 1}));
    EXPECT_EQ(frozen->effects[0].params.at("radius"), Param<float>(5.0F));
    EXPECT_EQ(frozen->speed, (Rational{1, 1}));
    EXPECT_FALSE(frozen->reversed);
    EXPECT_EQ(frozen->volume, Param<float>(1.0F));
    EXPECT_EQ(frozen->fade_in, 0);
    EXPECT_TRUE(frozen->beats.empty());
    EXPECT_EQ(frozen->animation_in, std::nullopt);
    EXPECT_EQ(frozen->replaceable, std::nullopt);
    EXPECT_EQ(frozen->mask, c.mask);
    EXPECT_EQ(frozen->blend_mode, BlendMode::Screen);
    // Before the clip: its first tick's look; after it: its last tick's.
    EXPECT_EQ(freeze_frame_at(c, t30(20), r30(0, 5))->transform.opacity, Param<float>(0.0F));
    EXPECT_EQ(freeze_frame_at(c, t30(20), r30(900, 5))->transform.opacity, Param<float>(1.0F));
}

TEST(FreezeFrame, RefusalsInCheckOrder) {
    const Clip c = source_clip();
    Clip frozen = c;
    frozen.freeze_frame = true;
    const Clip text = Clip::make(ClipId{2}, Generator(generator::Text{}), r30(0, 10));
    Clip mixed = c;
    std::get<clip_source::Media>(mixed.content).source = TimeRange{{20, k30}, {60, k25}};
    Clip huge = c;
    std::get<clip_source::Media>(huge.content).source = r30(std::numeric_limits<std::int64_t>::max(), 1);
    struct Case {
        const char* what;
        const Clip* clip;
        RationalTime at;
        TimeRange range;
        std::string message;
    };
    const Case cases[] = {
        {"generated", &text, RationalTime{0, k25}, r30(0, 0), "invalid parameter: freeze frame requires a media-backed clip"},
        {"already frozen", &frozen, RationalTime{0, k25}, r30(0, 0), "invalid parameter: clip is already a freeze frame"},
        {"at rate", &c, RationalTime{30, k25}, r25(0, 0), rate_msg(k30, k25)},
        {"range start rate", &c, t30(30), r25(0, 0), rate_msg(k30, k25)},
        {"range duration rate", &c, t30(30), TimeRange{{0, k30}, {0, k25}}, rate_msg(k30, k25)},
        {"source rates differ", &mixed, t30(30), r30(0, 0), rate_msg(k25, k30)},
        {"source end overflows", &huge, t30(30), r30(0, 0), kOverflow},
        {"empty range", &c, t30(30), r30(0, 0), kInvalidRange},
        {"at the source end", &c, t30(80), r30(0, 5), kInvalidRange},
        {"before the source", &c, t30(19), r30(0, 5), kInvalidRange},
        {"range end overflows", &c, t30(30), r30(std::numeric_limits<std::int64_t>::max(), 5), kOverflow},
    };
    for (const auto& k : cases) {
        auto r = freeze_frame_at(*k.clip, k.at, k.range);
        ASSERT_FALSE(r.has_value()) << k.what;
        EXPECT_EQ(r.error().message(), k.message) << k.what;
    }
}

TEST(ExtractedAudio, KeepsTimingAndSoundOnly) {
    const Clip c = source_clip();
    auto audio = extracted_audio(c);
    ASSERT_TRUE(audio.has_value());
    Clip want = Clip::make(audio->id, c.content, c.timeline);
    want.speed = c.speed;
    want.reversed = true;
    want.volume = c.volume;
    want.fade_in = 4;
    want.beats = c.beats;
    want.audio_role = AudioRole::Extracted;
    EXPECT_EQ(*audio, want);
    EXPECT_NE(audio->id, c.id);

    Clip frozen = c;
    frozen.freeze_frame = true;
    EXPECT_EQ(extracted_audio(frozen).error().message(), "invalid parameter: freeze-frame clips are silent");
    EXPECT_EQ(extracted_audio(Clip::make(ClipId{2}, Generator(generator::Text{}), r30(0, 1))).error().message(),
              "invalid parameter: audio extraction requires a media-backed clip");
}

}  // namespace
}  // namespace tarvine::models
