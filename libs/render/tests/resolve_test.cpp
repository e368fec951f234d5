#include <gtest/gtest.h>

#include <cmath>

#include "fixture.hpp"
#include "tarvine/render/resolve.hpp"

namespace tarvine::render {
namespace {

using testing::Fixture;
using models::TrackKind;
namespace gen = models::generator;

core::RationalTime at(std::int64_t tick) { return {tick, Fixture::kRate}; }

ResolvedFrame resolve_at(const models::Project& p, std::int64_t tick,
                         const engine::LiveOverrides& o = {}) {
    auto f = resolve::resolve_frame(p, at(tick), o);
    EXPECT_TRUE(f.has_value()) << (f ? "" : f.error().message());
    return f ? std::move(*f) : ResolvedFrame{};
}

TEST(ResolveTick, ConvertsBetweenRatesHalfAwayFromZero) {
    struct Case {
        core::RationalTime time;
        core::Rational timeline;
        std::int64_t tick;
    };
    for (const Case& c : {Case{{45, {30, 1}}, {25, 1}, 38}, Case{{-45, {30, 1}}, {25, 1}, -38},
                          Case{{45, {0, 1}}, {25, 1}, 0}, Case{{45, {30, 1}}, {0, 1}, 0},
                          Case{{7, {60, 2}}, {60, 2}, 7}, Case{{1000, {30000, 1001}}, {30, 1}, 1001}}) {
        EXPECT_EQ(resolve::tick_of(c.time, c.timeline), c.tick) << c.time.value << " at " << c.time.rate.num;
    }
}

TEST(ResolveCanvas, FixedAspectsAndAutoFromTheLargestVideo) {
    struct Case {
        models::CanvasAspect aspect;
        std::uint32_t w, h;
    };
    for (const Case& c : {Case{models::CanvasAspect::R16x9, 1920, 1080}, Case{models::CanvasAspect::R9x16, 1080, 1920},
                          Case{models::CanvasAspect::R1x1, 1080, 1080}, Case{models::CanvasAspect::R4x5, 1080, 1350},
                          Case{models::CanvasAspect::R21x9, 2520, 1080}}) {
        Fixture f;
        f.project.timeline.canvas.aspect = c.aspect;
        EXPECT_EQ(resolve::canvas_size(f.project), std::pair(c.w, c.h));
    }

    Fixture f;
    const auto v1 = f.track(TrackKind::Video);
    const auto v2 = f.track(TrackKind::Video);
    f.media_clip(v1, f.media(1080, 1920), 0, 10);
    f.media_clip(v2, f.media(3840, 2160), 0, 10);
    EXPECT_EQ(resolve::canvas_size(f.project), std::pair(3840U, 2160U));

    Fixture stills;
    const auto s = stills.track(TrackKind::Video);
    stills.media_clip(s, stills.media(4000, 3000, /*image=*/true), 0, 10);
    // Audio-only media has no picture size to offer.
    stills.media_clip(s, stills.media(0, 0, false, /*audio=*/true), 10, 10);
    EXPECT_EQ(resolve::canvas_size(stills.project), std::pair(1920U, 1080U));

    Fixture odd;
    const auto o = odd.track(TrackKind::Video);
    odd.media_clip(o, odd.media(1279, 719), 0, 10);
    odd.project.timeline.track(o)->enabled = false;  // disabled tracks still size the canvas
    EXPECT_EQ(resolve::canvas_size(odd.project), std::pair(1278U, 718U));
    const ResolvedFrame frame = resolve_at(odd.project, 0);
    EXPECT_TRUE(frame.items.empty());
    EXPECT_EQ(frame.width, 1278U);
}

struct TransitionProject {
    Fixture f;
    models::TrackId track = f.track(TrackKind::Video);
    models::MediaId media = f.media(1920, 1080);
    // Outgoing [0, 100) shows source 0.., incoming [100, 200) shows source 1000..
    models::ClipId out = f.media_clip(track, media, 0, 100);
    models::ClipId in = f.media_clip(track, media, 100, 100, 1000);

    TransitionProject() {
        f.project.timeline.track(track)->transitions.push_back(models::Transition::make("wipe_left", out, in, 10));
    }
};

std::int64_t source_tick(const ResolvedItem& item) { return item.get<content::Video>()->source_time.value; }

TEST(ResolveTransition, ActiveAroundTheCutWithBothSidesHeldAtTheirEnds) {
    TransitionProject t;
    struct Case {
        std::int64_t tick;
        float progress;
        std::int64_t out_source;
        std::int64_t in_source;
    };
    for (const Case& c : {Case{95, 0.0F, 95, 1000}, Case{96, 0.1F, 96, 1000}, Case{100, 0.5F, 99, 1000},
                          Case{102, 0.7F, 99, 1002}, Case{104, 0.9F, 99, 1004}}) {
        const ResolvedFrame frame = resolve_at(t.f.project, c.tick);
        ASSERT_EQ(frame.items.size(), 1U);
        const ResolvedItem& item = frame.items[0];
        const auto* tr = item.get<content::Transition>();
        ASSERT_NE(tr, nullptr) << c.tick;
        EXPECT_FALSE(item.clip.has_value());
        EXPECT_EQ(tr->transition_id, "wipe_left");
        EXPECT_FLOAT_EQ(tr->progress, c.progress) << c.tick;
        EXPECT_EQ(source_tick(*tr->outgoing), c.out_source) << c.tick;
        EXPECT_EQ(source_tick(*tr->incoming), c.in_source) << c.tick;
        EXPECT_EQ(item.size, (std::array<float, 2>{1920, 1080}));
    }
    for (std::int64_t tick : {94, 105}) {
        const ResolvedFrame frame = resolve_at(t.f.project, tick);
        ASSERT_EQ(frame.items.size(), 1U);
        EXPECT_TRUE(frame.items[0].is<content::Video>()) << tick;
    }
}

TEST(ResolveTransition, NonAdjacentClipsNeverTransition) {
    TransitionProject t;
    ASSERT_TRUE(t.f.project.move_clip(t.in, t.track, at(110)).has_value());
    t.f.project.timeline.track(t.track)->transitions.push_back(models::Transition::make("crossfade", t.out, t.in, 10));
    const ResolvedFrame frame = resolve_at(t.f.project, 98);
    ASSERT_EQ(frame.items.size(), 1U);
    EXPECT_EQ(frame.items[0].clip, t.out);
}

TEST(ResolveErrors, ModelErrorsEndTheResolution) {
    TransitionProject t;
    const models::ClipId ghost = *models::ClipId::next();
    t.f.project.timeline.track(t.track)->transitions.front().right = ghost;
    auto r = resolve::resolve_frame(t.f.project, at(50), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "model error: unknown clip: " + ghost.to_string());

    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto c = f.media_clip(v, f.media(640, 480), 0, 10);
    f.clip(c).timeline.start.rate = {25, 1};
    r = resolve::resolve_frame(f.project, at(3), {});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(),
              "model error: rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 25, den: 1 }");
}

TEST(ResolveFrame, TracksInOrderSkippingAudioDisabledAndUncovered) {
    Fixture f;
    f.project.timeline.canvas.background = {10, 20, 30};
    const auto a = f.track(TrackKind::Audio);
    const auto v = f.track(TrackKind::Video);
    const auto off = f.track(TrackKind::Sticker);
    const auto s = f.track(TrackKind::Sticker);
    const auto m = f.media(1920, 1080);
    f.media_clip(a, m, 0, 10);
    const auto vc = f.media_clip(v, m, 0, 10);
    f.generated(off, gen::SolidColor{{1, 1, 1, 255}}, 0, 10);
    f.project.timeline.track(off)->enabled = false;
    const auto sc = f.generated(s, gen::SolidColor{{255, 0, 0, 255}}, 5, 10);
    f.media_clip(v, f.media(0, 0, false, true), 20, 10);  // audio-only media draws nothing

    ResolvedFrame frame = resolve_at(f.project, 6);
    EXPECT_EQ(frame.background, (Rgba8{10, 20, 30, 255}));
    ASSERT_EQ(frame.items.size(), 2U);
    EXPECT_EQ(frame.items[0].clip, vc);
    EXPECT_EQ(frame.items[1].clip, sc);
    EXPECT_EQ(frame.items[1].get<content::SolidColor>()->color, (Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(resolve_at(f.project, 2).items.size() == 1U);
    EXPECT_TRUE(resolve_at(f.project, 22).items.empty());
}

TEST(ResolveItem, MediaFitsTheCanvasAndCropsFlip) {
    Fixture f;
    f.project.timeline.canvas.aspect = models::CanvasAspect::R16x9;
    const auto v = f.track(TrackKind::Video);
    const auto c = f.media_clip(v, f.media(1080, 1920), 0, 10);
    auto& clip = f.clip(c);
    clip.transform.scale = models::Scale2{2.0F, 0.5F};
    clip.transform.position = models::Vec2{0.25F, -0.5F};
    clip.transform.rotation = 90.0F;
    clip.crop = models::CropRect{0.1F, 0.2F, 0.5F, 0.6F};
    clip.flip_h = true;
    const ResolvedItem item = resolve_at(f.project, 0).items.at(0);
    EXPECT_FLOAT_EQ(item.size[0], 1080.0F * (1080.0F / 1920.0F) * 2.0F);
    EXPECT_FLOAT_EQ(item.size[1], 1080.0F * 0.5F);
    EXPECT_FLOAT_EQ(item.position[0], 1440.0F);
    EXPECT_FLOAT_EQ(item.position[1], 0.0F);
    EXPECT_NEAR(item.rotation, 1.5707963F, 1e-6);
    EXPECT_FLOAT_EQ(item.uv_rect[0], 0.6F);
    EXPECT_FLOAT_EQ(item.uv_rect[2], 0.1F);
    EXPECT_FLOAT_EQ(item.uv_rect[1], 0.2F);
    EXPECT_FLOAT_EQ(item.uv_rect[3], 0.8F);
    EXPECT_FALSE(item.mask.has_value());
    EXPECT_FALSE(item.styles.any());
}

TEST(ResolveItem, LookLutMaskChromaKeyAndEffects) {
    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto c = f.media_clip(v, f.media(640, 360), 0, 10);
    auto& clip = f.clip(c);
    clip.filter = models::Filter{"mono", 0.5F};
    clip.adjust.contrast = 0.95F;
    clip.adjust.vignette = -0.5F;  // clamped to 0
    clip.lut = models::Lut{"/looks/a.cube", 0.0F};
    clip.mask = models::Mask{models::MaskKind::Circle, 0.1F, models::Vec2{0.1F, 0.2F}, models::Vec2{0.5F, 0.5F},
                             180.0F, 0.0F, true};
    clip.chroma_key = models::ChromaKey{{0, 255, 0}, 0.4F, 0.1F};
    clip.effects.push_back(models::EffectInstance{"color_overlay", {}, {}, {}});
    clip.effects.push_back(models::EffectInstance{"no_such_effect", {}, {}, {}});
    const ResolvedItem item = resolve_at(f.project, 0).items.at(0);

    EXPECT_EQ(item.look.present, 1U);
    EXPECT_FLOAT_EQ(item.look.values.saturation, -0.5F);
    EXPECT_FLOAT_EQ(item.look.values.contrast, 1.0F);  // 0.95 + 0.1 * 0.5 clamps
    EXPECT_EQ(item.look.values.vignette, 0.0F);
    EXPECT_FALSE(item.lut.has_value());
    ASSERT_TRUE(item.mask.has_value());
    EXPECT_EQ(item.mask->kind, 2);
    EXPECT_TRUE(item.mask->invert);
    EXPECT_NEAR(item.mask->rotation, 3.1415926F, 1e-5);
    ASSERT_TRUE(item.chroma_key.has_value());
    EXPECT_EQ(item.chroma_key->key[1], 255);
    ASSERT_EQ(item.effects.size(), 1U);
    EXPECT_EQ(item.effects[0].values,
              (std::vector<float>{1.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.5F}));

    // The look override replaces filter and adjustments when it carries adjustments.
    models::ColorAdjustments adjust;
    engine::LiveOverrides o;
    o.look_clip = c;
    o.look_adjust = &adjust;
    EXPECT_EQ(resolve_at(f.project, 0, o).items.at(0).look.present, 0U);
    clip.lut->intensity = 0.3F;
    EXPECT_EQ(resolve_at(f.project, 0).items.at(0).lut, (ItemLut{"/looks/a.cube", 0.3F}));
}

TEST(ResolvePresets, FadeInOnThirtyFps) {
    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto c = f.media_clip(v, f.media(640, 360), 0, 60);
    f.clip(c).animation_in = models::AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F};
    f.clip(c).transform.opacity = 0.9F;
    struct Case {
        std::int64_t tick;
        float opacity;
    };
    for (const Case& k : {Case{0, 0.0F}, Case{5, 0.9F * 5.0F / 9.0F}, Case{14, 0.9F * (2.0F - 14.0F / 15) * 14 / 15},
                          Case{15, 0.9F}, Case{40, 0.9F}}) {
        EXPECT_NEAR(resolve_at(f.project, k.tick).items.at(0).opacity, k.opacity, 1e-6) << k.tick;
    }
}

TEST(ResolvePresets, TextAndVideoPresetsGoWhereTheyBelong) {
    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto t = f.track(TrackKind::Text);
    const auto vc = f.media_clip(v, f.media(640, 360), 0, 60);
    f.clip(vc).animation_in = models::AnimationRef{"char_pop_in", 1.0F, 1.0F, 1.0F};
    gen::Text text;
    text.content = "hello";
    const auto tc = f.generated(t, text, 0, 60);
    f.clip(tc).animation_in = models::AnimationRef{"char_fade_in", 1.0F, 1.5F, 2.0F};
    f.clip(tc).animation_out = models::AnimationRef{"fade_out", 1.0F, 1.0F, 1.0F};

    ResolvedFrame frame = resolve_at(f.project, 5);
    ASSERT_EQ(frame.items.size(), 2U);
    EXPECT_EQ(frame.items[0].opacity, 1.0F);  // a text preset on video: nothing
    const ResolvedItem& ti = frame.items[1];
    EXPECT_EQ(ti.opacity, 1.0F);  // the text preset leaves the transform alone
    EXPECT_TRUE(ti.raster_sized);
    const auto* tx = ti.get<content::Text>();
    ASSERT_NE(tx, nullptr);
    ASSERT_TRUE(tx->animation.has_value());
    EXPECT_EQ(tx->animation->preset, "char_fade_in");
    EXPECT_EQ(tx->animation->phase, 0);
    EXPECT_NEAR(tx->animation->progress, 5.0F / 9.0F, 1e-6);
    EXPECT_EQ(tx->animation->intensity, 1.5F);
    EXPECT_EQ(tx->animation->stagger, 2.0F);

    // The out preset is a whole-clip one: opacity, no text animation.
    frame = resolve_at(f.project, 59);
    EXPECT_EQ(frame.items[1].opacity, 0.0F);
    EXPECT_FALSE(frame.items[1].get<content::Text>()->animation.has_value());
}

TEST(ResolvePresets, ComboSuppressesInAndOutAndFlickers) {
    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto c = f.media_clip(v, f.media(640, 360), 0, 90);
    auto& clip = f.clip(c);
    clip.animation_in = models::AnimationRef{"fade_in", 1.0F, 1.0F, 1.0F};
    clip.animation_out = models::AnimationRef{"fade_out", 1.0F, 1.0F, 1.0F};
    clip.animation_combo = models::AnimationRef{"flicker", 1.0F, 1.0F, 1.0F};
    // Period 30 frames; 8 switches per period, each 1.875 frames long.
    struct Case {
        std::int64_t tick;
        float opacity;
    };
    for (const Case& k : {Case{0, 1.0F}, Case{1, 1.0F}, Case{2, 0.35F}, Case{3, 0.35F}, Case{4, 1.0F},
                          Case{5, 1.0F}, Case{6, 0.35F}, Case{89, 0.35F}}) {
        EXPECT_FLOAT_EQ(resolve_at(f.project, k.tick).items.at(0).opacity, k.opacity) << k.tick;
    }
}

TEST(ResolveShapes, RectanglesEllipsesPolygonsAndPaths) {
    Fixture f;  // auto canvas without video: 1920 x 1080, so d = 1
    const auto s = f.track(TrackKind::Sticker);
    gen::Shape rect;
    rect.shape = models::shape::Rectangle{};
    rect.width = 200.0F;
    rect.height = 100.0F;
    rect.rgba = models::Rgba{0, 0, 255, 255};
    const auto c = f.generated(s, rect, 0, 10);

    ResolvedItem item = resolve_at(f.project, 0).items.at(0);
    ASSERT_NE(item.get<content::SolidColor>(), nullptr);
    EXPECT_EQ(item.size, (std::array<float, 2>{200, 100}));

    rect.corner_radius = 10.0F;
    ASSERT_TRUE(f.project.set_generator(c, rect).has_value());
    item = resolve_at(f.project, 0).items.at(0);
    const auto* shape = item.get<content::Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape.kind, compositor::SdfKind::RoundedRect);
    EXPECT_EQ(shape->shape.radius, 10.0F);
    EXPECT_EQ(shape->margin, 2.0F);
    EXPECT_EQ(item.size, (std::array<float, 2>{204, 104}));

    gen::Shape poly = rect;
    poly.shape = models::shape::Polygon{6};
    poly.stroke = models::ShapeStroke{models::Rgba{255, 255, 255, 255}, 8.0F};
    ASSERT_TRUE(f.project.set_generator(c, poly).has_value());
    item = resolve_at(f.project, 0).items.at(0);
    shape = item.get<content::Shape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape.kind, compositor::SdfKind::Star);
    EXPECT_EQ(shape->shape.points, 6U);
    EXPECT_EQ(shape->margin, 6.0F);
    EXPECT_EQ(item.size, (std::array<float, 2>{212, 112}));

    gen::Shape path = rect;
    path.shape = models::shape::Path{{{{{0, 0}, {}, {}}}, false}};
    f.clip(c).content = models::Generator(path);  // the edit API refuses it; a file may hold it
    EXPECT_TRUE(resolve_at(f.project, 0).items.empty());  // a single point draws nothing

    gen::Shape flat = rect;
    flat.height = 0.0F;
    f.clip(c).content = models::Generator(flat);
    EXPECT_TRUE(resolve_at(f.project, 0).items.empty());
}

TEST(ResolveStyles, ScaleWithTransformAndCanvasHeight) {
    Fixture f;
    f.project.timeline.canvas.aspect = models::CanvasAspect::R9x16;
    const auto s = f.track(TrackKind::Sticker);
    const auto c = f.generated(s, gen::SolidColor{{255, 255, 255, 255}}, 0, 10);
    auto& clip = f.clip(c);
    clip.transform.scale = models::Scale2{2.0F, 0.5F};
    clip.styles.shadow = models::LayerShadow{models::Rgba{0, 0, 0, 200}, models::Vec2{9.0F, -18.0F}, 4.5F};
    clip.styles.outline = models::LayerOutline{models::Rgba{255, 0, 0, 255}, 3.0F};
    const ResolvedItem item = resolve_at(f.project, 0).items.at(0);
    const float k = 1920.0F / 1080.0F;
    EXPECT_EQ(item.styles.shadow, 1U);
    EXPECT_FLOAT_EQ(item.styles.shadow_offset[0], 9.0F * k);
    EXPECT_FLOAT_EQ(item.styles.shadow_offset[1], -18.0F * k);
    EXPECT_FLOAT_EQ(item.styles.shadow_blur, 4.5F * k);
    EXPECT_EQ(item.styles.shadow_color, (Rgba8{0, 0, 0, 200}));
    EXPECT_EQ(item.styles.glow, 0U);
    EXPECT_EQ(item.styles.outline, 1U);
    EXPECT_FLOAT_EQ(item.styles.outline_width, 3.0F * k);
}

TEST(ResolveMotionBlur, SamplesComeOnlyFromAttach) {
    Fixture f;
    const auto s = f.track(TrackKind::Sticker);
    gen::Shape ellipse;
    ellipse.shape = models::shape::Ellipse{};
    ellipse.width = 100.0F;
    ellipse.height = 100.0F;
    const auto c = f.generated(s, ellipse, 0, 30);
    auto& clip = f.clip(c);
    clip.motion_blur = models::MotionBlur{true, 180.0F, 8};
    clip.transform.position = models::Param<models::Vec2>::keyframed(
        {{0, {0.0F, 0.0F}, {}, std::nullopt}, {10, {0.1F, 0.0F}, {}, std::nullopt}});

    ResolvedFrame frame = resolve_at(f.project, 5);
    ASSERT_EQ(frame.items.size(), 1U);
    EXPECT_TRUE(frame.items[0].motion_samples.empty());
    resolve::attach_motion_samples(f.project, frame);
    const auto& samples = frame.items[0].motion_samples;
    ASSERT_EQ(samples.size(), 8U);
    // -0.25 .. +0.25 of a frame in steps of 1/14; x moves 0.01 of 1920 px a frame.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = 5.0 - 0.25 + static_cast<double>(i) / 14.0;
        EXPECT_NEAR(samples[i].center_x, (t * 0.01 + 0.5) * 1920.0, 1e-2) << i;
        EXPECT_FLOAT_EQ(samples[i].width, 104.0F);
    }
}

TEST(ResolveGesture, SplitsAroundTheClip) {
    Fixture f;
    const auto v = f.track(TrackKind::Video);
    const auto s = f.track(TrackKind::Sticker);
    const auto vc = f.media_clip(v, f.media(1920, 1080), 0, 10);
    f.clip(vc).transform.scale = models::Scale2{0.5F, 0.5F};
    {
        auto only = resolve::split_for_gesture(f.project, at(0), vc);
        ASSERT_TRUE(only.has_value() && only->has_value());
        const GestureSplit& g = **only;
        EXPECT_TRUE(g.below.items.empty());
        EXPECT_TRUE(g.above.items.empty());
        ASSERT_EQ(g.sprite.items.size(), 1U);
        EXPECT_EQ(g.sprite.items[0].size, (std::array<float, 2>{1920, 1080}));  // drawn untransformed
        EXPECT_EQ(g.sprite.background, Rgba8{});
    }
    const auto sc = f.generated(s, gen::SolidColor{{1, 2, 3, 255}}, 0, 10);
    auto split = resolve::split_for_gesture(f.project, at(0), vc);
    ASSERT_TRUE(split.has_value() && split->has_value());
    EXPECT_EQ((*split)->above.items.at(0).clip, sc);

    const auto adj = f.track(TrackKind::Adjustment);
    const auto ac = f.generated(adj, gen::Adjustment{}, 0, 10);
    f.clip(ac).adjust.brightness = 0.2F;
    split = resolve::split_for_gesture(f.project, at(0), vc);
    ASSERT_TRUE(split.has_value());
    EXPECT_FALSE(split->has_value());
    split = resolve::split_for_gesture(f.project, at(0), ac);
    ASSERT_TRUE(split.has_value());
    EXPECT_FALSE(split->has_value());
}

TEST(ResolveAdjustments, CoverTheCanvasOnlyWithSomethingToApply) {
    Fixture f;
    const auto e = f.track(TrackKind::Effect);
    const auto ec = f.generated(e, gen::Effect{}, 0, 10);
    EXPECT_TRUE(resolve_at(f.project, 0).items.empty());
    f.clip(ec).effects.push_back(models::EffectInstance{"vignette", {}, {}, {}});
    f.clip(ec).adjust.brightness = 0.5F;  // effect layers carry no look
    const ResolvedItem item = resolve_at(f.project, 0).items.at(0);
    EXPECT_TRUE(item.is<content::Adjustment>());
    EXPECT_EQ(item.look.present, 0U);
    EXPECT_EQ(item.size, (std::array<float, 2>{1920, 1080}));
    EXPECT_EQ(item.effects.at(0).effect_id, "vignette");
}

}  // namespace
}  // namespace tarvine::render
