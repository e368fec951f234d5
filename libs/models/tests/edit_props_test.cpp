#include <gtest/gtest.h>

#include <cmath>

#include "edit_fixture.hpp"
#include "tarvine/models/speed_curve.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

TEST(ClipProps, CropFlipsAndKeyframes) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(100, 50), r30(0, 50));
    const ClipId on_audio = f.place(f.audio, r30(0, 10), r30(0, 10));
    const CropRect half{0, 0, 0.5F, 1};
    expect_refusals(f.p, {
        {"crop checked first", TARVINE_EDIT(p.set_clip_crop(ClipId{999}, CropRect{0, 0, 0.009F, 1}, false, false, std::nullopt)),
         "invalid parameter: crop: kept region must be at least 0.01 per axis"},
        {"non-finite", TARVINE_EDIT(p.set_clip_crop(id, CropRect{NAN, 0, 2, 1}, false, false, std::nullopt)),
         "invalid parameter: crop: non-finite component"},
        {"outside", TARVINE_EDIT(p.set_clip_crop(id, CropRect{0.995F, 0, 0.01F, 1}, false, false, std::nullopt)),
         "invalid parameter: crop: kept region must lie inside the frame"},
        {"unknown clip", TARVINE_EDIT(p.set_clip_crop(ClipId{999}, half, false, false, std::nullopt)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"audio track", TARVINE_EDIT(p.set_clip_crop(on_audio, half, false, false, std::nullopt)),
         msg(model_error::TrackKindMismatch{f.audio, TrackKind::Audio})},
        {"time rate", TARVINE_EDIT(p.set_clip_crop(id, half, false, false, RationalTime{0, k25})),
         rate_msg(k30, k25)},
    });
    // A time on a constant crop is ignored.
    ASSERT_TRUE(f.p.set_clip_crop(id, half, true, false, t30(120)));
    EXPECT_EQ(f.clip(id).crop, Param<CropRect>(half));
    EXPECT_TRUE(f.clip(id).flip_h);
    // On a keyframed crop a time past the end writes the last tick.
    f.clip(id).crop.upsert_keyframe(0, CropRect{}, Easing::ease_in());
    ASSERT_TRUE(f.p.set_clip_crop(id, half, false, true, t30(500)));
    EXPECT_EQ(f.clip(id).crop.keyframes()->back().tick, 49);
    EXPECT_EQ(f.clip(id).crop.keyframes()->back().value, half);
    EXPECT_FALSE(f.clip(id).flip_h);
    EXPECT_TRUE(f.clip(id).flip_v);
}

TEST(ClipProps, AudioVolumeAndFades) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 50), r30(0, 50));
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 50));
    f.clip(id).volume.upsert_keyframe(5, 0.3F, Easing::linear());
    expect_refusals(f.p, {
        {"volume above 10", TARVINE_EDIT(p.set_clip_audio(ClipId{999}, 10.0001F, t30(0), t30(0))),
         "invalid parameter: volume must be between 0 and 10"},
        {"volume NaN", TARVINE_EDIT(p.set_clip_audio(id, NAN, t30(0), t30(0))),
         "invalid parameter: volume must be between 0 and 10"},
        {"fade-in rate", TARVINE_EDIT(p.set_clip_audio(id, 1.0F, RationalTime{0, k25}, t30(0))),
         rate_msg(k30, k25)},
        {"fade-out rate", TARVINE_EDIT(p.set_clip_audio(id, 1.0F, t30(0), RationalTime{0, k25})),
         rate_msg(k30, k25)},
        {"unknown clip", TARVINE_EDIT(p.set_clip_audio(ClipId{999}, 1.0F, t30(0), t30(0))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"generated", TARVINE_EDIT(p.set_clip_audio(text, 1.0F, t30(0), t30(0))),
         "invalid parameter: audio parameters require a media-backed clip"},
        {"negative fade", TARVINE_EDIT(p.set_clip_audio(id, 1.0F, t30(-1), t30(0))),
         "invalid parameter: fade_in must be ≥ 0"},
        {"long fade-out", TARVINE_EDIT(p.set_clip_audio(id, 1.0F, t30(0), t30(51))),
         "invalid parameter: fade_out (51 ticks) is longer than the clip (50 ticks)"},
    });
    // No volume keeps the envelope; fades may together exceed the clip.
    ASSERT_TRUE(f.p.set_clip_audio(id, std::nullopt, t30(50), t30(40)));
    EXPECT_TRUE(f.clip(id).volume.is_keyframed());
    EXPECT_EQ(f.clip(id).fade_in, 50);
    ASSERT_TRUE(f.p.set_clip_audio(id, 10.0F, t30(0), t30(0)));
    EXPECT_EQ(f.clip(id).volume, Param<float>(10.0F));
}

TEST(ClipProps, BeatsPitchAndDenoise) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 100), r30(0, 100));
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 50));
    expect_refusals(f.p, {
        {"beats unknown", TARVINE_EDIT(p.set_clip_beats(ClipId{999}, {})), msg(model_error::UnknownClip{ClipId{999}})},
        {"beats generated", TARVINE_EDIT(p.set_clip_beats(text, {1})),
         "invalid parameter: beats require a media-backed clip"},
        {"pitch generated", TARVINE_EDIT(p.set_clip_pitch(text, false)),
         "invalid parameter: pitch lock requires a media-backed clip"},
        {"denoise generated", TARVINE_EDIT(p.set_clip_denoise(text, true)),
         "invalid parameter: noise reduction requires a media-backed clip"},
    });
    EXPECT_EQ(*f.p.set_clip_beats(id, {30, 10, 10, 500, -1, 100, 99}), std::vector<std::int64_t>{});
    EXPECT_EQ(f.clip(id).beats, (std::vector<std::int64_t>{10, 30, 99}));
    EXPECT_EQ(*f.p.set_clip_beats(id, {}), (std::vector<std::int64_t>{10, 30, 99}));
    ASSERT_TRUE(f.p.set_clip_pitch(id, false));
    EXPECT_FALSE(f.clip(id).preserve_pitch);
    EXPECT_EQ(*f.p.set_clip_denoise(id, true), false);
    EXPECT_EQ(*f.p.set_clip_denoise(id, false), true);
}

TEST(ClipProps, SpeedRecomputesTheLength) {
    struct Case {
        const char* what;
        std::int64_t source;
        Rational speed;
        Param<float> curve;
        std::int64_t want;
    };
    const Case cases[] = {
        {"2/1 truncates", 101, {2, 1}, Param<float>(1.0F), 50},
        {"3/2", 300, {3, 2}, Param<float>(1.0F), 200},
        {"1/3 of one tick", 1, {1, 3}, Param<float>(1.0F), 3},
        {"constant curve 2", 300, {1, 1}, Param<float>(2.0F), 150},
        {"ramp_up at 1/1", 110, {1, 1}, Param<float>::keyframed(*speed_ramp_preset("ramp_up")), 100},
    };
    for (const auto& c : cases) {
        Fixture f;
        const MediaId m = f.media("/tmp/m.mp4", k30, 1000, false);
        const ClipId id = f.place(f.video, r30(0, 10), r30(0, c.source), m);
        f.clip(id).speed_curve = c.curve;
        ASSERT_TRUE(f.p.set_clip_speed(id, c.speed.num, c.speed.den, true)) << c.what;
        EXPECT_EQ(f.clip(id).timeline, r30(0, c.want)) << c.what;
        EXPECT_EQ(f.clip(id).speed, c.speed) << c.what;
        EXPECT_TRUE(f.clip(id).reversed) << c.what;
    }
    // A zero-length source gives a one-tick clip.
    Fixture f;
    const ClipId empty = f.place(f.video, r30(0, 10), r30(0, 0));
    ASSERT_TRUE(f.p.set_clip_speed(empty, 1, 1, false));
    EXPECT_EQ(f.clip(empty).timeline.duration.value, 1);
}

TEST(ClipProps, SpeedRefusals) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 50), r30(0, 50));
    f.place(f.video, r30(60, 10), r30(0, 10));
    const ClipId frozen = f.place(f.video, r30(200, 10), r30(0, 1));
    f.clip(frozen).freeze_frame = true;
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 50));
    expect_refusals(f.p, {
        {"zero numerator", TARVINE_EDIT(p.set_clip_speed(ClipId{999}, 0, 1, false)),
         "invalid parameter: speed must be positive"},
        {"zero denominator", TARVINE_EDIT(p.set_clip_speed(id, 1, 0, false)),
         "invalid parameter: speed must be positive"},
        {"negative", TARVINE_EDIT(p.set_clip_speed(id, -1, 1, false)),
         "invalid parameter: speed must be positive"},
        {"unknown clip", TARVINE_EDIT(p.set_clip_speed(ClipId{999}, 1, 1, false)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"freeze frame", TARVINE_EDIT(p.set_clip_speed(frozen, 2, 1, false)),
         "invalid parameter: freeze-frame clips cannot be retimed"},
        {"generated", TARVINE_EDIT(p.set_clip_speed(text, 2, 1, false)),
         "invalid parameter: speed requires a media-backed clip"},
        {"grows into the next clip", TARVINE_EDIT(p.set_clip_speed(id, 1, 2, false)),
         msg(model_error::ClipOverlap{f.video})},
    });
}

TEST(ClipProps, SpeedCurve) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 50), r30(0, 60));
    f.place(f.video, r30(70, 10), r30(0, 10));
    const ClipId frozen = f.place(f.video, r30(200, 10), r30(0, 1));
    f.clip(frozen).freeze_frame = true;
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 50));
    const ClipId zero_den = f.place(f.video, r30(300, 10), r30(0, 10));
    f.clip(zero_den).speed = {1, 0};
    auto curve = [](std::int64_t tick, float v) {
        return Param<float>::keyframed({{0, 1.0F, Easing::linear(), {}}, {tick, v, Easing::linear(), {}}});
    };
    expect_refusals(f.p, {
        {"unsorted", TARVINE_EDIT(p.set_speed_curve(ClipId{999}, Param<float>::keyframed(
                         {{5, 1.0F, Easing::linear(), {}}, {5, 1.0F, Easing::linear(), {}}}))),
         "invalid parameter: keyframes must be strictly sorted by tick"},
        {"tick 1001", TARVINE_EDIT(p.set_speed_curve(id, curve(1001, 1.0F))),
         "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
        {"tick -5", TARVINE_EDIT(p.set_speed_curve(id, Param<float>::keyframed({{-5, 1.0F, Easing::linear(), {}}}))),
         "invalid parameter: speed ramp keyframe tick -5 is outside 0..=1000"},
        {"value", TARVINE_EDIT(p.set_speed_curve(id, curve(1000, 0.01F))),
         "invalid parameter: speed ramp value 0.01 must be within 0.05..=100"},
        {"zero constant", TARVINE_EDIT(p.set_speed_curve(id, Param<float>(0.0F))),
         "invalid parameter: speed ramp value 0 must be within 0.05..=100"},
        {"unknown clip", TARVINE_EDIT(p.set_speed_curve(ClipId{999}, std::nullopt)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"freeze frame", TARVINE_EDIT(p.set_speed_curve(frozen, std::nullopt)),
         "invalid parameter: freeze-frame clips cannot use speed curves"},
        {"generated", TARVINE_EDIT(p.set_speed_curve(text, std::nullopt)),
         "invalid parameter: speed ramps require a media-backed clip"},
        {"stored speed not positive", TARVINE_EDIT(p.set_speed_curve(zero_den, Param<float>(2.0F))),
         "invalid parameter: speed must be positive"},
        {"longer clip overlaps", TARVINE_EDIT(p.set_speed_curve(id, Param<float>(0.5F))),
         msg(model_error::ClipOverlap{f.video})},
    });
    ASSERT_TRUE(f.p.set_speed_curve(id, Param<float>(2.0F)));
    EXPECT_EQ(f.clip(id).timeline.duration.value, 30);
    // Resetting gives the constant 1 and source ÷ speed.
    f.clip(id).speed = {3, 2};
    ASSERT_TRUE(f.p.set_speed_curve(id, std::nullopt));
    EXPECT_EQ(f.clip(id).speed_curve, Param<float>(1.0F));
    EXPECT_EQ(f.clip(id).timeline.duration.value, 40);
}

TEST(ClipProps, RemoveClip) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 50), r30(0, 60));
    const Clip stored = f.clip(id);
    EXPECT_EQ(f.p.remove_clip(id), stored);
    EXPECT_EQ(f.p.remove_clip(id), std::nullopt);
    EXPECT_FALSE(f.p.timeline.track_of_clip(id));
}

}  // namespace
}  // namespace tarvine::models
