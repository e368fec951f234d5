#include <gtest/gtest.h>

#include <limits>

#include "edit_fixture.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/speed_curve.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

TEST(SplitClip, SourceRangesOfEachPart) {
    struct Case {
        const char* what;
        Rational speed;
        bool reversed;
        bool freeze;
        TimeRange source;
        std::int64_t at;
        TimeRange left, right;
    };
    const Case cases[] = {
        {"one tick in", {1, 1}, false, false, r30(10, 40), 101, r30(10, 1), r30(11, 39)},
        {"plain", {1, 1}, false, false, r30(10, 40), 115, r30(10, 15), r30(25, 25)},
        // s_at = 40 + 49 - 15 = 74: left plays the upper part.
        {"reversed", {1, 1}, true, false, r30(40, 50), 115, r30(75, 15), r30(40, 35)},
        {"half speed, even offset", {1, 2}, false, false, r30(0, 20), 110, r30(0, 5), r30(5, 15)},
        {"freeze frame", {1, 1}, false, true, r30(7, 1), 120, r30(7, 1), r30(7, 1)},
    };
    for (const auto& c : cases) {
        Fixture f;
        const std::int64_t length = c.freeze ? 40 : c.source.duration.value * c.speed.den / c.speed.num;
        const ClipId id = f.place(f.video, r30(100, length), c.source);
        f.clip(id).speed = c.speed;
        f.clip(id).reversed = c.reversed;
        f.clip(id).freeze_frame = c.freeze;
        auto right = f.p.split_clip(id, t30(c.at));
        ASSERT_TRUE(right.has_value()) << c.what << ": " << right.error().message();
        EXPECT_EQ(f.clip(id).timeline, r30(100, c.at - 100)) << c.what;
        EXPECT_EQ(f.clip(*right).timeline, r30(c.at, 100 + length - c.at)) << c.what;
        EXPECT_EQ(f.clip(id).media_source()->source, c.left) << c.what;
        EXPECT_EQ(f.clip(*right).media_source()->source, c.right) << c.what;
        EXPECT_EQ(f.p.timeline.track_of_clip(*right), f.video) << c.what;
    }
}

TEST(SplitClip, RightPartIsRebasedAndUnlinked) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(100, 100), r30(0, 100));
    Clip& c = f.clip(id);
    c.link = LinkId{4};
    c.fade_in = 10;
    c.fade_out = 20;
    c.transform.opacity = Param<float>::keyframed(
        {{10, 0.0F, Easing::linear(), {}}, {40, 1.0F, Easing::linear(), {}}});
    c.volume.upsert_keyframe(40, 0.5F, Easing::linear());
    c.effects.push_back(EffectInstance{"glow", {{"radius", Param<float>::keyframed({{40, 5.0F, Easing::linear(), {}}})}}, {}, {}});
    c.adjust.hue.upsert_keyframe(40, 0.2F, Easing::linear());
    c.speed_curve = Param<float>::keyframed(*speed_ramp_preset("montage"));
    c.animation_out = AnimationRef{"fade_out", 1, 1, 1};
    const Clip whole = c;

    auto right = f.p.split_clip(id, t30(130));
    ASSERT_TRUE(right.has_value()) << right.error().message();
    const Clip& l = f.clip(id);
    const Clip& r = f.clip(*right);
    EXPECT_EQ(l.link, LinkId{4});
    EXPECT_EQ(r.link, std::nullopt);
    EXPECT_EQ(l.fade_in, 10);
    EXPECT_EQ(l.fade_out, 0);
    EXPECT_EQ(r.fade_in, 0);
    EXPECT_EQ(r.fade_out, 20);
    // Without a combo animation the exit animation stays with the right part.
    EXPECT_EQ(l.animation_out, std::nullopt);
    EXPECT_EQ(r.animation_out, whole.animation_out);
    EXPECT_EQ(l.transform, whole.transform);
    EXPECT_EQ(r.transform.opacity.keyframes()->at(0).tick, -20);
    EXPECT_EQ(r.transform.opacity.keyframes()->at(1).tick, 10);
    EXPECT_EQ(r.volume.keyframes()->at(0).tick, 10);
    EXPECT_EQ(r.effects[0].params.at("radius").keyframes()->at(0).tick, 10);
    // Look parameters keep their ticks.
    EXPECT_EQ(r.adjust.hue.keyframes()->at(0).tick, 40);
    // Each part samples the values the whole clip had at the same timeline tick.
    for (std::int64_t t = 130; t < 200; t += 7) {
        EXPECT_EQ(r.transform.opacity.value_at_tick(t - 130), whole.transform.opacity.value_at_tick(t - 100));
    }
    EXPECT_EQ(l.speed_curve.keyframes()->size(), 2u);
    EXPECT_EQ(r.speed_curve.keyframes()->size(), 3u);
}

TEST(SplitClip, RefusalsInCheckOrder) {
    Fixture f;
    const ClipId plain = f.place(f.video, r30(100, 100), r30(0, 100));
    const ClipId faded = f.place(f.video, r30(300, 100), r30(0, 100));
    f.clip(faded).fade_in = 10;
    f.clip(faded).fade_out = 10;
    const ClipId combo = f.place(f.video, r30(500, 90), r30(0, 90));
    f.clip(combo).animation_combo = AnimationRef{"pulse", 1, 1, 1};
    const ClipId entrance = f.place(f.video, r30(700, 100), r30(0, 100));
    f.clip(entrance).animation_in = AnimationRef{"fade_in", 1, 1, 1};
    const ClipId exit = f.place(f.video, r30(900, 100), r30(0, 100));
    f.clip(exit).animation_out = AnimationRef{"fade_out", 1, 1, 1};
    const ClipId animated = f.place_generated(f.sticker, generator::Sticker{"star_spin"}, r30(0, 100));
    const ClipId lottie = f.place_generated(f.sticker, generator::Lottie{"a.json", 8, 8}, r30(200, 100));
    const ClipId slow = f.place(f.video, r30(1100, 40), r30(0, 20));
    f.clip(slow).speed = {1, 2};
    const ClipId short_source = f.place(f.video, r30(1200, 10), r30(0, 1));
    const ClipId ramp = f.place(f.video, r30(20000, 10000), r30(0, 100));
    f.clip(ramp).speed_curve = Param<float>::keyframed(
        {{0, 1.0F, Easing::linear(), {}}, {500, 2.0F, Easing::linear(), {}}, {1000, 1.0F, Easing::linear(), {}}});
    const ClipId orphan = f.place(f.video, r30(1500, 10), r30(0, 10), MediaId{});
    std::get<clip_source::Media>(f.clip(orphan).content).media = MediaId{999};

    expect_refusals(f.p, {
        {"unknown clip", TARVINE_EDIT(p.split_clip(ClipId{999}, t30(0))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"rate", TARVINE_EDIT(p.split_clip(plain, RationalTime{150, k25})), rate_msg(k30, k25)},
        {"at the start", TARVINE_EDIT(p.split_clip(plain, t30(100))), kInvalidRange},
        {"at the end", TARVINE_EDIT(p.split_clip(plain, t30(200))), kInvalidRange},
        {"inside the fade-in", TARVINE_EDIT(p.split_clip(faded, t30(309))),
         "invalid parameter: cannot split inside a clip's fade-in"},
        {"inside the fade-out", TARVINE_EDIT(p.split_clip(faded, t30(391))),
         "invalid parameter: cannot split inside a clip's fade-out"},
        {"combo phase", TARVINE_EDIT(p.split_clip(combo, t30(545))),
         "invalid parameter: cannot split a combo-animated clip away from its 30-tick phase boundary"},
        {"entrance retimed", TARVINE_EDIT(p.split_clip(entrance, t30(720))),
         "invalid parameter: split would retime the clip's entrance animation"},
        {"exit retimed", TARVINE_EDIT(p.split_clip(exit, t30(990))),
         "invalid parameter: split would retime the clip's exit animation"},
        {"animated sticker", TARVINE_EDIT(p.split_clip(animated, t30(50))),
         "invalid parameter: cannot split an animated sticker without an animation-time offset"},
        {"lottie", TARVINE_EDIT(p.split_clip(lottie, t30(250))),
         "invalid parameter: cannot split a Lottie clip without an animation-time offset"},
        {"curve cut too close", TARVINE_EDIT(p.split_clip(ramp, t30(24999))),
         "invalid parameter: speed-ramp keyframe is too close to the split boundary"},
        {"media missing", TARVINE_EDIT(p.split_clip(orphan, t30(1505))),
         msg(model_error::UnknownMedia{MediaId{999}})},
        {"source too short", TARVINE_EDIT(p.split_clip(short_source, t30(1205))), kInvalidRange},
        {"source not advancing", TARVINE_EDIT(p.split_clip(slow, t30(1101))), kInvalidRange},
    });
    // The guards' accepting side.
    EXPECT_TRUE(f.p.split_clip(faded, t30(310)).has_value());
    EXPECT_TRUE(f.p.split_clip(combo, t30(530)).has_value());
    EXPECT_TRUE(f.p.split_clip(entrance, t30(730)).has_value());
    EXPECT_TRUE(f.p.split_clip(slow, t30(1102)).has_value());
    const ClipId still_sticker = f.place_generated(f.sticker, generator::Sticker{"heart"}, r30(400, 100));
    EXPECT_TRUE(f.p.split_clip(still_sticker, t30(450)).has_value());
}

TEST(SplitClip, ANeighbourAtAnotherRateLeavesTheClipWhole) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(0, 100), r30(0, 100));
    // A clip from a file at another rate far away on the same track.
    const ClipId stray = *ClipId::next();
    f.p.timeline.tracks.at(f.video).clips.emplace(
        stray, Clip::make(stray, clip_source::Media{f.movie, r30(0, 1)}, TimeRange{{5000, k25}, {5, k25}}));
    f.p.timeline.clip_index.emplace(stray, f.video);
    const Project before = f.p;
    auto r = f.p.split_clip(id, t30(50));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), rate_msg(k30, k25));
    EXPECT_TRUE(f.p == before);
}

TEST(CheckSplit, AnimationLengthCap) {
    // At 30/1 the cap is 15 ticks: a 100-tick clip's entrance lasts 15.
    Clip c = Clip::make(ClipId{1}, Generator(generator::Text{}), r30(0, 100));
    c.animation_in = AnimationRef{"fade_in", 1, 1, 1};
    EXPECT_FALSE(check_split(c, 20, 80, k30).has_value());
    EXPECT_TRUE(check_split(c, 30, 70, k30).has_value());
    // Without a numerator there is no cap: L(d) = d / 2.
    EXPECT_FALSE(check_split(c, 30, 70, {0, 1}).has_value());
    c.animation_in.reset();
    c.animation_combo = AnimationRef{"pulse", 1, 1, 1};
    EXPECT_EQ(check_split(c, 30, 70, {0, 1}).error().message(),
              "invalid parameter: cannot split a combo-animated clip away from its "
              "9223372036854775807-tick phase boundary");
    EXPECT_TRUE(check_split(c, 60, 40, {30000, 1001}).has_value());
}

TEST(TrimClip, SourceFollowsSpeedAndDirection) {
    struct Case {
        const char* what;
        Rational speed;
        bool reversed;
        MediaId (*media)(Fixture&);
        TimeRange source;
        TimeRange range;
        TimeRange want;
    };
    auto movie = [](Fixture& f) { return f.movie; };
    auto still = [](Fixture& f) { return f.still; };
    auto pal = [](Fixture& f) { return f.pal; };
    const Case cases[] = {
        {"fast", {2, 1}, false, movie, r30(0, 100), r30(110, 40), r30(20, 80)},
        {"fast reversed", {2, 1}, true, movie, r30(0, 100), r30(110, 40), r30(0, 80)},
        {"plain shorter", {1, 1}, false, movie, r30(10, 50), r30(105, 20), r30(15, 20)},
        {"25/1 media", {1, 1}, false, pal, r25(0, 200), r30(112, 30), r25(10, 25)},
        {"image before zero", {1, 1}, false, still, r30(0, 50), r30(90, 500), r30(0, 500)},
    };
    for (const auto& c : cases) {
        Fixture f;
        const ClipId id = f.place(f.video, r30(100, 50), c.source, c.media(f));
        f.clip(id).speed = c.speed;
        f.clip(id).reversed = c.reversed;
        ASSERT_TRUE(f.p.trim_clip(id, c.range).has_value()) << c.what;
        EXPECT_EQ(f.clip(id).timeline, c.range) << c.what;
        EXPECT_EQ(f.clip(id).media_source()->source, c.want) << c.what;
    }
    // The worked example: a 100-tick clip at 2/1 trimmed to {start + 10, 50}.
    Fixture f;
    const MediaId long_media = f.media("/tmp/long.mp4", k30, 1000, false);
    const ClipId fast = f.place(f.video, r30(0, 100), r30(300, 200), long_media);
    f.clip(fast).speed = {2, 1};
    ASSERT_TRUE(f.p.trim_clip(fast, r30(10, 50)));
    EXPECT_EQ(f.clip(fast).media_source()->source, r30(320, 100));
    f.clip(fast).timeline = r30(0, 100);
    std::get<clip_source::Media>(f.clip(fast).content).source = r30(300, 200);
    f.clip(fast).reversed = true;
    ASSERT_TRUE(f.p.trim_clip(fast, r30(10, 50)));
    EXPECT_EQ(f.clip(fast).media_source()->source, r30(500 - 20 - 100, 100));
}

TEST(TrimClip, RefusalsInCheckOrder) {
    Fixture f;
    const ClipId id = f.place(f.video, r30(100, 50), r30(0, 50));
    f.place(f.video, r30(260, 10), r30(0, 10));
    const ClipId zero_den = f.place(f.video, r30(300, 10), r30(0, 10));
    f.clip(zero_den).speed = {1, 0};
    const ClipId orphan = f.place(f.video, r30(400, 10), r30(0, 10));
    std::get<clip_source::Media>(f.clip(orphan).content).media = MediaId{999};
    expect_refusals(f.p, {
        {"empty range before the clip", TARVINE_EDIT(p.trim_clip(ClipId{999}, r30(0, 0))), kInvalidRange},
        {"unknown clip", TARVINE_EDIT(p.trim_clip(ClipId{999}, r30(0, 10))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"start rate", TARVINE_EDIT(p.trim_clip(id, r25(100, 10))), rate_msg(k30, k25)},
        {"duration rate", TARVINE_EDIT(p.trim_clip(id, TimeRange{{100, k30}, {10, k25}})),
         rate_msg(k30, k25)},
        {"overlap", TARVINE_EDIT(p.trim_clip(id, r30(150, 111))), msg(model_error::ClipOverlap{f.video})},
        {"media missing", TARVINE_EDIT(p.trim_clip(orphan, r30(400, 5))),
         msg(model_error::UnknownMedia{MediaId{999}})},
        {"zero speed denominator", TARVINE_EDIT(p.trim_clip(zero_den, r30(300, 5))),
         "invalid parameter: speed must be positive"},
        {"past the media", TARVINE_EDIT(p.trim_clip(id, r30(100, 101))), kOutOfBounds},
        {"before the media", TARVINE_EDIT(p.trim_clip(id, r30(99, 10))), kOutOfBounds},
    });
    // A generated clip changes only its range; a freeze frame keeps one tick.
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 10));
    ASSERT_TRUE(f.p.trim_clip(text, r30(5, 500)));
    EXPECT_EQ(f.clip(text).timeline, r30(5, 500));
    const ClipId frozen = f.place(f.audio, r30(0, 10), r30(7, 3));
    f.clip(frozen).freeze_frame = true;
    ASSERT_TRUE(f.p.trim_clip(frozen, r30(0, 80)));
    EXPECT_EQ(f.clip(frozen).media_source()->source, r30(7, 1));
}

}  // namespace
}  // namespace tarvine::models
