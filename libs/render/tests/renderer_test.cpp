// The renderer behind the engine's seam, drawing on lavapipe.

#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <mutex>

#include "tarvine/engine/engine.hpp"
#include "tarvine/render/export.hpp"
#include "tarvine/render/renderer.hpp"
#include "tarvine/text/testing/pinned_fonts.hpp"
#include "tarvine/text/text_system.hpp"

namespace tarvine::render {
namespace {

namespace gen = models::generator;
constexpr core::Rational kRate{30, 1};

std::array<int, 4> at(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
}

::testing::AssertionResult near(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y,
                                std::array<int, 4> want, int tol = 1) {
    const auto got = at(img, x, y);
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > tol) {
            return ::testing::AssertionFailure() << "at (" << x << ", " << y << "): " << got[0] << ", " << got[1]
                                                 << ", " << got[2] << ", " << got[3];
        }
    }
    return ::testing::AssertionSuccess();
}

struct Scene {
    models::Project project = *models::Project::make("render", kRate);

    models::ClipId add(models::Generator g, void (*tweak)(models::Clip&) = nullptr) {
        const models::TrackId t = *models::TrackId::next();
        (void)*project.timeline.push_track(models::Track::make(t, g.track_kind(), "s"));
        models::Clip c = models::Clip::make(*models::ClipId::next(), std::move(g), {{0, kRate}, {30, kRate}});
        if (tweak != nullptr) {
            tweak(c);
        }
        return *project.timeline.insert_clip(t, std::move(c));
    }

    engine::Engine engine() {
        auto e = engine::Engine::create(8, project, renderer_factory());
        EXPECT_TRUE(e.has_value()) << (e ? "" : e.error().message());
        return std::move(*e);
    }
};

struct SolidAndEllipse : Scene {
    models::ClipId solid;
    models::ClipId ellipse;
};

// A half-strength red solid (by opacity, or by its colour's alpha) under a
// green ellipse with a blue outline.
SolidAndEllipse solid_and_ellipse(bool alpha_in_colour = false) {
    SolidAndEllipse s;
    s.project.timeline.canvas.background = {10, 20, 30};
    if (alpha_in_colour) {
        s.solid = s.add(gen::SolidColor{{255, 0, 0, 128}},
                        [](models::Clip& c) { c.transform.scale = models::Scale2{0.5F, 0.5F}; });
    } else {
        s.solid = s.add(gen::SolidColor{{255, 0, 0, 255}}, [](models::Clip& c) {
            c.transform.scale = models::Scale2{0.5F, 0.5F};
            c.transform.opacity = 0.5F;
        });
    }
    gen::Shape ellipse;
    ellipse.shape = models::shape::Ellipse{};
    ellipse.width = 400.0F;
    ellipse.height = 400.0F;
    ellipse.rgba = models::Rgba{0, 255, 0, 255};
    ellipse.stroke = models::ShapeStroke{models::Rgba{0, 0, 255, 255}, 40.0F};
    s.ellipse = s.add(ellipse, [](models::Clip& c) { c.transform.position = models::Vec2{0.3F, -0.3F}; });
    return s;
}

TEST(RendererGpu, PreviewDrawsSolidAndStrokedEllipse) {
    Scene s = solid_and_ellipse();
    engine::Engine e = s.engine();
    // 1920 x 1080 drawn at a tenth: the solid covers x 48..144, y 27..81;
    // the ellipse of radius 20 sits at (153.6, 21.6) with a 4-px outline.
    auto img = e.render_preview_frame({0, kRate}, 192, 108);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    ASSERT_EQ(img->width, 192U);
    ASSERT_EQ(img->height, 108U);
    EXPECT_TRUE(near(*img, 2, 100, {10, 20, 30, 255}));
    EXPECT_TRUE(near(*img, 96, 54, {133, 10, 15, 255}));
    EXPECT_TRUE(near(*img, 153, 21, {0, 255, 0, 255}));
    EXPECT_TRUE(near(*img, 133, 21, {0, 0, 255, 255}));
}

TEST(RendererGpu, ContrastGreysASolid) {
    Scene s;
    s.add(gen::SolidColor{{255, 0, 0, 255}}, [](models::Clip& c) { c.adjust.contrast = -1.0F; });
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 96, 54);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    EXPECT_TRUE(near(*img, 48, 27, {128, 128, 128, 255}));
}

TEST(RendererGpu, TallCanvasShrinksIntoAWideBox) {
    Scene s;
    s.project.timeline.canvas.aspect = models::CanvasAspect::R9x16;
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 640, 360);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    EXPECT_EQ(img->width, 203U);
    EXPECT_EQ(img->height, 360U);
}

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

TEST(RendererGpu, EmptyFrameLogsItsTimingAtTrace) {
    Scene s;
    engine::Engine e = s.engine();
    ASSERT_TRUE(e.render_preview_frame({0, kRate}, 64, 36).has_value());  // registers the logger
    auto logger = spdlog::get("tarvine_render::render::realize");
    ASSERT_NE(logger, nullptr);
    auto sink = std::make_shared<CaptureSink>();
    logger->sinks().push_back(sink);
    logger->set_level(spdlog::level::trace);
    ASSERT_TRUE(e.render_preview_frame({0, kRate}, 64, 36).has_value());
    ASSERT_EQ(sink->lines.size(), 1U);
    EXPECT_EQ(sink->lines[0].first, spdlog::level::trace);
    EXPECT_TRUE(sink->lines[0].second.starts_with("frame render: ")) << sink->lines[0].second;
    EXPECT_NE(sink->lines[0].second.find(" ms "), std::string::npos);
    EXPECT_TRUE(sink->lines[0].second.ends_with("layers=0")) << sink->lines[0].second;
    const engine::StageTimings t = e.renderer().last_stage_timings();
    EXPECT_EQ(t.decode_ms, 0.0);
    EXPECT_GT(t.composite_ms, 0.0);
}

TEST(RendererGpu, GestureOnTheTopClipGivesAStraightSpriteAndNoForeground) {
    SolidAndEllipse s = solid_and_ellipse(/*alpha_in_colour=*/true);
    engine::Engine e = s.engine();
    auto g = e.render_gesture_frames({0, kRate}, s.ellipse, 192, 108);
    ASSERT_TRUE(g.has_value()) << g.error().message();
    ASSERT_TRUE(g->has_value());
    EXPECT_FALSE((*g)->foreground.has_value());
    // Drawn untransformed: the ellipse at the canvas centre, transparent around it.
    EXPECT_TRUE(near((*g)->sprite, 96, 54, {0, 255, 0, 255}));
    EXPECT_TRUE(near((*g)->sprite, 5, 5, {0, 0, 0, 0}));
    EXPECT_TRUE(near((*g)->background, 96, 54, {133, 10, 15, 255}));

    // The half-transparent solid alone: straight alpha in the sprite.
    auto h = e.render_gesture_frames({0, kRate}, s.solid, 192, 108);
    ASSERT_TRUE(h.has_value() && h->has_value());
    EXPECT_TRUE(near((*h)->sprite, 96, 54, {255, 0, 0, 128}, 2));
    ASSERT_TRUE((*h)->foreground.has_value());
    EXPECT_TRUE(near(*(*h)->foreground, 153, 21, {0, 255, 0, 255}));
    EXPECT_TRUE(near(*(*h)->foreground, 96, 54, {0, 0, 0, 0}));
}

TEST(RendererGpu, ExportFitsASquareCanvasBetweenBars) {
    Scene s;
    s.project.timeline.canvas.aspect = models::CanvasAspect::R1x1;
    s.project.timeline.canvas.background = {10, 20, 30};
    s.add(gen::SolidColor{{255, 0, 0, 255}});
    auto r = make_renderer();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    auto* exporter = dynamic_cast<export_::ExportRenderer*>(r->get());
    ASSERT_NE(exporter, nullptr);
    auto img = exporter->render_export_frame_fitted(s.project, {0, kRate}, 1920, 1080);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    ASSERT_EQ(img->width, 1920U);
    ASSERT_EQ(img->height, 1080U);
    EXPECT_TRUE(near(*img, 410, 540, {10, 20, 30, 255}));
    EXPECT_TRUE(near(*img, 430, 540, {255, 0, 0, 255}));
    EXPECT_TRUE(near(*img, 1490, 540, {255, 0, 0, 255}));
    EXPECT_TRUE(near(*img, 1510, 540, {10, 20, 30, 255}));
}

TEST(RendererGpu, WhatIsNotBuiltYetIsRefusedByName) {
    Scene s;
    s.add(gen::Sticker{"heart"});
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 64, 36);
    ASSERT_FALSE(img.has_value());
    EXPECT_EQ(img.error().message(), "unsupported: sticker rendering is not built yet");
}

// A boxed white title on a black canvas, per character in and out when asked.
struct BoxedTitle : Scene {
    text::testing::PinnedFonts fonts;
    explicit BoxedTitle(const std::string& content, bool animated) {
        project.timeline.canvas.background = {0, 0, 0};
        gen::Text t;
        t.content = content;
        t.style.background = models::TextBackground{models::Rgba{200, 40, 40, 255}, 0.0F};
        add(t, animated ? +[](models::Clip& c) {
            c.animation_in = models::AnimationRef{"char_fade_in", 1.0F, 1.0F, 1.0F};
            c.animation_out = models::AnimationRef{"char_fade_out", 1.0F, 1.0F, 1.0F};
        } : nullptr);
    }
};

// Columns of the box (by its exact colour) and of anything else drawn inside
// the box's rows: the title's ink.
struct Ink {
    std::uint32_t box_left = UINT32_MAX, box_right = 0, ink_left = UINT32_MAX, ink_right = 0;
    std::uint64_t ink_pixels = 0;
};

Ink ink_of(const core::RgbaImage& img) {
    Ink k;
    std::uint32_t top = UINT32_MAX, bottom = 0;
    for (std::uint32_t y = 0; y < img.height; ++y) {
        for (std::uint32_t x = 0; x < img.width; ++x) {
            if (at(img, x, y) == std::array<int, 4>{200, 40, 40, 255}) {
                k.box_left = std::min(k.box_left, x);
                k.box_right = std::max(k.box_right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    for (std::uint32_t y = top; y <= bottom && bottom != 0; ++y) {
        for (std::uint32_t x = k.box_left; x <= k.box_right; ++x) {
            const auto px = at(img, x, y);
            if (px[1] > 44 || px[2] > 44) {  // whiter than the box
                k.ink_left = std::min(k.ink_left, x);
                k.ink_right = std::max(k.ink_right, x);
                ++k.ink_pixels;
            }
        }
    }
    return k;
}

TEST(RendererGpu, TitleBoxHasItsExactColourAtItsCentre) {
    BoxedTitle s("T  T", false);
    engine::Engine e = s.engine();
    auto img = e.render_preview_frame({0, kRate}, 640, 360);
    ASSERT_TRUE(img.has_value()) << img.error().message();
    const Ink k = ink_of(*img);
    ASSERT_LT(k.box_left, k.box_right);
    EXPECT_TRUE(near(*img, 320, 180, {200, 40, 40, 255}, 0));
    EXPECT_GT(k.ink_pixels, 100U);
    EXPECT_NEAR((k.box_left + k.box_right) / 2.0, 320.0, 2.0);
}

TEST(RendererGpu, PerCharacterFadeShowsTheFirstLetterFirstAndLeavesTheBoxLast) {
    BoxedTitle s("HELLO", true);
    engine::Engine e = s.engine();
    const auto frame = [&](std::int64_t n) {
        auto img = e.render_preview_frame({n, kRate}, 640, 360);
        EXPECT_TRUE(img.has_value()) << img.error().message();
        return img ? ink_of(*img) : Ink{};
    };
    const Ink first = frame(0);
    ASSERT_LT(first.box_left, first.box_right);
    const double width = first.box_right - first.box_left;
    EXPECT_GT(first.ink_pixels, 0U);
    EXPECT_LT(first.ink_right, first.box_left + 0.3 * width) << "ink beyond the first letter";

    const Ink middle = frame(15);
    EXPECT_LT(middle.ink_left, middle.box_left + 0.2 * width);
    EXPECT_GT(middle.ink_right, middle.box_left + 0.8 * width);

    const Ink last = frame(29);
    EXPECT_LT(last.box_left, last.box_right);
    EXPECT_EQ(last.ink_pixels, 0U);
}

TEST(RendererGpu, ClipRasterIsTheGeneratorsNaturalSize) {
    text::testing::PinnedFonts fonts;
    auto r = make_renderer();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    gen::Shape rect;
    rect.width = 200.0F;
    rect.height = 100.0F;
    gen::Text blank;
    blank.content = "   ";
    gen::Text title;
    title.content = "Title";
    text::TextSystem system;
    const core::RgbaImage raster =
        text::render_text_layer(system, "Title", text::text_request(title, 0, 1280, 720)->params);
    const std::uint32_t text_w = raster.width;
    const std::uint32_t text_h = raster.height;
    ASSERT_GT(text_w, 0U);
    struct Case {
        models::Generator generator;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    };
    const Case cases[] = {
        {gen::SolidColor{{1, 2, 3, 255}}, std::pair{1280U, 720U}},
        {rect, std::pair{133U, 67U}},  // authored for 1080 rows: 200 x 100 at 720 rows
        {blank, std::nullopt},
        {title, std::pair{text_w, text_h}},
        {gen::Sticker{"no_such_sticker"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((*r)->render_clip_raster(c.generator, 1280, 720, 0), c.size) << c.generator.name();
    }
}

TEST(RendererGpu, NoDriverFailsTheEngine) {
    ::setenv("VK_ICD_FILENAMES", "/nonexistent/tarvine_icd.json", 1);
    auto e = engine::Engine::create(8, *models::Project::make("x", kRate), renderer_factory());
    ASSERT_FALSE(e.has_value());
    EXPECT_TRUE(e.error().message().starts_with("compositor error: no GPU adapter available: "))
        << e.error().message();
}

}  // namespace
}  // namespace tarvine::render
