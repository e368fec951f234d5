#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

#include "tarvine/compositor/upload.hpp"
#include "tarvine/decoder/frame.hpp"

namespace tarvine::compositor {
namespace {

core::RgbaImage image(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> px = {}) {
    core::RgbaImage i = core::RgbaImage::make(w, h);
    for (std::size_t k = 0; k < px.size() && k < i.data.size(); ++k) {
        i.data[k] = px[k];
    }
    return i;
}

TEST(RgbaUpload, PremultipliesWithRounding) {
    const auto img = image(3, 1, {255, 128, 0, 128, 9, 9, 9, 0, 10, 20, 30, 255});
    auto p = prepare_rgba_upload(img, 12, 8192);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->bytes, (std::vector<std::uint8_t>{128, 64, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
    EXPECT_EQ(p->width, 3U);
}

TEST(RgbaUpload, OversizedBitmapsShrinkToTheLimit) {
    struct Case {
        std::uint32_t w, h, limit, want_w, want_h;
    };
    for (const Case& c : {Case{64, 2, 64, 64, 2}, Case{100, 50, 64, 64, 32}, Case{1000, 1, 64, 64, 1}}) {
        const auto img = image(c.w, c.h);
        auto p = prepare_rgba_upload(img, std::uint64_t{c.w} * c.h * 4, c.limit);
        ASSERT_TRUE(p.has_value()) << c.w;
        EXPECT_EQ(p->width, c.want_w);
        EXPECT_EQ(p->height, c.want_h);
        EXPECT_EQ(p->bytes.size(), std::size_t{c.want_w} * c.want_h * 4);
    }
    // A flat colour stays flat through the resampler.
    core::RgbaImage flat = image(100, 50);
    for (std::size_t k = 0; k < flat.data.size(); k += 4) {
        flat.data[k] = 200;
        flat.data[k + 3] = 255;
    }
    auto p = prepare_rgba_upload(flat, flat.data.size(), 64);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->bytes[4 * (32 * 16 + 20)], 200, 1);
    EXPECT_EQ(prepare_rgba_upload(image(2, 2), 16, 0).error().message(),
              "malformed frame: GPU reports a zero 2D texture limit");
}

TEST(RgbaUpload, BitmapChecks) {
    EXPECT_EQ(check_rgba_bitmap(core::RgbaImage{{}, 0, 10}).error().message(), "malformed frame: rgba bitmap is 0x10");
    core::RgbaImage short_img{std::vector<std::uint8_t>(399), 10, 10};
    EXPECT_EQ(check_rgba_bitmap(short_img).error().message(), "malformed frame: rgba bitmap: 399 bytes < 10×10×4");
    core::RgbaImage huge{{}, 0xFFFFFFFFU, 0xFFFFFFFFU};
    EXPECT_EQ(check_rgba_bitmap(huge).error().message(), "malformed frame: rgba bitmap size overflow");
}

decoder::DecodedFrame yuv_frame(decoder::PixelFormat f, std::uint32_t w, std::uint32_t h,
                                std::vector<std::size_t> strides) {
    decoder::DecodedFrame fr;
    fr.pixel_format = f;
    fr.coded_width = w;
    fr.coded_height = h;
    std::vector<decoder::Plane> planes;
    for (std::size_t i = 0; i < strides.size(); ++i) {
        const std::size_t rows = i == 0 ? h : h - h / 2;
        planes.push_back({std::vector<std::uint8_t>(strides[i] * rows), strides[i], rows});
    }
    fr.storage = std::move(planes);
    return fr;
}

TEST(YuvPlanes, SizesAndRefusals) {
    using decoder::PixelFormat;
    auto ok = check_yuv_planes(yuv_frame(PixelFormat::Nv12, 1919, 1079, {2048, 1920}), 8192);
    ASSERT_TRUE(ok.has_value());
    ASSERT_EQ(ok->size(), 2U);
    EXPECT_EQ((*ok)[1].width, 960U);
    EXPECT_EQ((*ok)[1].height, 540U);
    EXPECT_EQ((*ok)[1].label, "uv");

    struct Case {
        decoder::DecodedFrame frame;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({yuv_frame(PixelFormat::P010, 64, 64, {128, 128}),
                     "unsupported frame format: P010 is not handled by the compositor yet (8-bit NV12 / I420 only)"});
    cases.push_back({yuv_frame(PixelFormat::Nv12, 64, 64, {64, 64, 64}), "malformed frame: Nv12 needs 2 planes, got 3"});
    cases.push_back({yuv_frame(PixelFormat::Yuv420p, 64, 64, {64, 30, 32}),
                     "malformed frame: u plane: stride 30 < 32 bytes per row"});
    cases.push_back({yuv_frame(PixelFormat::Nv12, 9000, 16, {9000, 9000}),
                     "unsupported frame format: 9000x16 frame exceeds the GPU texture limit of 8192 px"});
    auto short_plane = yuv_frame(PixelFormat::Nv12, 64, 64, {64, 64});
    std::get<std::vector<decoder::Plane>>(short_plane.storage)[1].data.pop_back();
    cases.push_back({std::move(short_plane), "malformed frame: uv plane: 2047 bytes < stride 64 × 32 rows"});
    auto overflow = yuv_frame(PixelFormat::Nv12, 64, 64, {64, 64});
    std::get<std::vector<decoder::Plane>>(overflow.storage)[0].stride = std::numeric_limits<std::size_t>::max();
    cases.push_back({std::move(overflow), "malformed frame: plane size overflow"});
    for (const Case& c : cases) {
        auto r = check_yuv_planes(c.frame, 8192);
        ASSERT_FALSE(r.has_value()) << c.message;
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(CompositorErrors, Messages) {
    EXPECT_EQ((CompositorError{CompositorError::InvalidCanvas{0, 720}}).message(), "invalid canvas dimensions: 0x720");
    EXPECT_EQ((CompositorError{CompositorError::BufferMap{}}).message(), "GPU buffer map failed");
    EXPECT_EQ(readback_pitch(1), 256U);
    EXPECT_EQ(readback_pitch(64), 256U);
    EXPECT_EQ(readback_pitch(65), 512U);
}

TEST(EffectNoop, NeutralEffectsNeedNoPass) {
    struct Case {
        const char* id;
        std::vector<float> numbers;
        bool noop;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{"gaussian_blur", {0}, true}, Case{"gaussian_blur", {2}, false},
                          Case{"gaussian_blur", {nan}, false}, Case{"pixelate", {1}, true},
                          Case{"pixelate", {2}, false}, Case{"color_overlay", {1, 0, 0, 1, 0, 0}, true},
                          Case{"color_overlay", {1, 0, 0, 1, 0, 0, 0.5F}, false}, Case{"sharpen", {3}, true},
                          Case{"duotone", {0, 0, 0, 0, 0, 0, 0, 0, 1}, false}}) {
        EXPECT_EQ(effect_is_noop(c.id, c.numbers), c.noop) << c.id;
    }
    CompositorLayer layer;
    EXPECT_FALSE(needs_offscreen(layer));
    layer.effects.push_back({"sharpen", {1}});
    EXPECT_FALSE(needs_offscreen(layer));
    layer.shadow.enabled = true;
    EXPECT_TRUE(needs_offscreen(layer));
}

}  // namespace
}  // namespace tarvine::compositor

namespace tarvine::compositor {
namespace {

core::RgbaImage filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    core::RgbaImage img = core::RgbaImage::make(w, h);
    for (std::size_t i = 0; i < img.data.size(); i += 4) {
        std::copy(px.begin(), px.end(), img.data.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return img;
}

TEST(GlyphAtlasPacking, SingleGlyphSitsInsideItsBorder) {
    const std::vector<core::RgbaImage> glyphs{filled(10, 10, {255, 0, 0, 128}), core::RgbaImage{}};
    auto atlas = pack_glyph_atlas(glyphs, 8192);
    ASSERT_TRUE(atlas.has_value());
    EXPECT_EQ(atlas->side, 1024U);
    const std::array<float, 4> want{2.0F / 1024, 2.0F / 1024, 12.0F / 1024, 12.0F / 1024};
    EXPECT_EQ(atlas->uv_rects[0], want);
    EXPECT_EQ(atlas->uv_rects[1], (std::array<float, 4>{0, 0, 0, 0}));
    const auto px = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &atlas->pixels[(std::size_t{y} * 1024 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(2, 2), (std::array<int, 4>{128, 0, 0, 128}));  // premultiplied
    EXPECT_EQ(px(11, 11), (std::array<int, 4>{128, 0, 0, 128}));
    EXPECT_EQ(px(1, 1)[3], 0);
    EXPECT_EQ(px(12, 12)[3], 0);
}

TEST(GlyphAtlasPacking, GrowsByDoublingUpToTheCap) {
    const std::vector<core::RgbaImage> wide{filled(1022, 4, {255, 255, 255, 255})};
    auto atlas = pack_glyph_atlas(wide, 4096);
    ASSERT_TRUE(atlas.has_value());
    EXPECT_EQ(atlas->side, 2048U);

    const std::vector<core::RgbaImage> huge{filled(2047, 4, {255, 255, 255, 255})};
    auto refused = pack_glyph_atlas(huge, 2048);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "malformed frame: glyph atlas does not fit in 2048×2048");

    // Many rows: 200 glyphs of 100 x 100 need more than one 1024 atlas.
    std::vector<core::RgbaImage> many(200, filled(100, 100, {1, 2, 3, 255}));
    auto rows = pack_glyph_atlas(many, 4096);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->side, 2048U);
    for (std::size_t i = 1; i < rows->uv_rects.size(); ++i) {
        const auto& a = rows->uv_rects[i - 1];
        const auto& b = rows->uv_rects[i];
        EXPECT_TRUE(b[0] >= a[2] || b[1] >= a[3]) << "glyph " << i << " overlaps the one before";
    }
}

TEST(GlyphAtlasPacking, ShortBitmapIsRefused) {
    core::RgbaImage short_one = filled(4, 4, {0, 0, 0, 255});
    short_one.data.resize(10);
    const std::vector<core::RgbaImage> glyphs{short_one};
    EXPECT_EQ(pack_glyph_atlas(glyphs, 4096).error().message(), "malformed frame: glyph bitmap: 10 bytes < 4×4×4");
}

}  // namespace
}  // namespace tarvine::compositor
