// Pixels from the real device (lavapipe in tests): every case composites a
// small canvas and reads it back.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "tarvine/compositor/compositor.hpp"
#include "tarvine/decoder/frame.hpp"
#include "tarvine/encoder/yuv.hpp"

namespace tarvine::compositor {
namespace {

class Sink final : public FrameTarget {
public:
    std::span<std::uint8_t> prepare(std::uint32_t w, std::uint32_t h) override {
        width = w;
        height = h;
        pixels.assign(std::size_t{w} * h * 4, 0);
        return pixels;
    }
    [[nodiscard]] std::array<int, 4> at(std::uint32_t x, std::uint32_t y) const {
        const std::size_t i = (std::size_t{y} * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

bool near(std::array<int, 4> got, std::array<int, 4> want, int tol = 1) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(got[i] - want[i]) > tol) {
            return false;
        }
    }
    return true;
}

#define EXPECT_PIXEL(sink, x, y, ...)                                                           \
    do {                                                                                        \
        const auto got_ = (sink).at(x, y);                                                      \
        const std::array<int, 4> want_{__VA_ARGS__};                                            \
        EXPECT_TRUE(near(got_, want_)) << "at (" << (x) << ", " << (y) << "): " << got_[0] << ", " \
                                       << got_[1] << ", " << got_[2] << ", " << got_[3];        \
    } while (0)

class CompositorGpu : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = Compositor::create();
        ASSERT_TRUE(c.has_value()) << c.error().message();
        comp.emplace(std::move(*c));
    }

    Sink render(CanvasSpec canvas, const std::vector<CompositorLayer>& layers) {
        std::vector<CompositorItem> items;
        items.reserve(layers.size());
        for (const auto& l : layers) {
            items.emplace_back(std::in_place_type<item::Layer>, &l);
        }
        Sink sink;
        auto r = comp->render_frame(canvas, items, sink);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
        return sink;
    }

    std::optional<Compositor> comp;
};

CompositorLayer solid(Rgba8 c, LayerPlacement p) {
    CompositorLayer l;
    l.source = source::Solid{c};
    l.placement = p;
    return l;
}

const CanvasSpec kCanvas{64, 48, {10, 20, 30, 255}};

TEST_F(CompositorGpu, BackgroundSolidAndGrade) {
    Sink empty = render(kCanvas, {});
    EXPECT_PIXEL(empty, 0, 0, 10, 20, 30, 255);
    EXPECT_PIXEL(empty, 63, 47, 10, 20, 30, 255);

    CompositorLayer red = solid({255, 0, 0, 255}, {32, 24, 20, 10, 0, 0.5F});
    CompositorLayer grey = solid({255, 0, 0, 255}, {8, 8, 8, 8, 0, 1.0F});
    GradeValues contrast;
    contrast.contrast = -1.0F;
    grey = CompositorLayer::set_grade(std::move(grey), contrast);
    Sink s = render(kCanvas, {red, grey});
    EXPECT_PIXEL(s, 32, 24, 133, 10, 15, 255);
    EXPECT_PIXEL(s, 32, 10, 10, 20, 30, 255);
    EXPECT_PIXEL(s, 43, 24, 10, 20, 30, 255);
    EXPECT_PIXEL(s, 8, 8, 128, 128, 128, 255);
}

TEST_F(CompositorGpu, RotatedSolidTurnsClockwise) {
    // A 40 x 4 bar turned a quarter turn stands upright.
    CompositorLayer bar = solid({255, 255, 255, 255}, {32, 24, 40, 4, 1.5707964F, 1.0F});
    Sink s = render(kCanvas, {bar});
    EXPECT_PIXEL(s, 32, 8, 255, 255, 255, 255);
    EXPECT_PIXEL(s, 20, 24, 10, 20, 30, 255);
}

TEST_F(CompositorGpu, StrokedEllipseHasFillAndStroke) {
    CompositorLayer e;
    e.source = source::Sdf{SdfStroke{{0, 0, 255, 255}, 4.0F}, SdfShape{SdfKind::Ellipse, 0, 0, 0}, {20, 16},
                           {0, 255, 0, 255}};
    e.placement = {32, 24, 48, 40, 0, 1.0F};
    Sink s = render(kCanvas, {e});
    EXPECT_PIXEL(s, 32, 24, 0, 255, 0, 255);  // fill at the centre
    EXPECT_PIXEL(s, 12, 24, 0, 0, 255, 255);  // on the outline, x = 32 - 20
    EXPECT_PIXEL(s, 2, 2, 10, 20, 30, 255);   // outside

    CompositorLayer nothing = e;
    nothing.source = source::Sdf{std::nullopt, SdfShape{SdfKind::RoundedRect, 0, 0, 0}, {20, 16}, {0, 0, 0, 0}};
    Sink n = render(kCanvas, {nothing});
    EXPECT_PIXEL(n, 32, 24, 10, 20, 30, 255);
}

core::RgbaImage flat_bitmap(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    core::RgbaImage img = core::RgbaImage::make(w, h);
    for (std::size_t i = 0; i < img.data.size(); i += 4) {
        std::copy(c.begin(), c.end(), img.data.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return img;
}

TEST_F(CompositorGpu, BitmapMaskAndChromaKey) {
    const core::RgbaImage white = flat_bitmap(8, 8, {255, 255, 255, 255});
    CompositorLayer masked;
    masked.source = source::Rgba{&white};
    masked.placement = {32, 24, 40, 40, 0, 1.0F};
    masked.mask = LayerMask{};  // linear: the right half stays
    Sink m = render(kCanvas, {masked});
    EXPECT_PIXEL(m, 42, 24, 255, 255, 255, 255);
    EXPECT_PIXEL(m, 22, 24, 10, 20, 30, 255);

    const core::RgbaImage green = flat_bitmap(8, 8, {0, 255, 0, 255});
    CompositorLayer keyed;
    keyed.source = source::Rgba{&green};
    keyed.placement = {32, 24, 40, 40, 0, 1.0F};
    keyed.chroma_key = LayerChromaKey{{0.0F, 1.0F, 0.0F}, 0.0F, 0.0F};
    Sink k = render(kCanvas, {keyed});
    EXPECT_PIXEL(k, 32, 24, 10, 20, 30, 255);

    CompositorLayer plain = keyed;
    plain.chroma_key.reset();
    Sink p = render(kCanvas, {plain});
    EXPECT_PIXEL(p, 32, 24, 0, 255, 0, 255);
}

// An NV12 frame of w x h whose luma is `y(x, y)` and chroma is (u, v).
decoder::DecodedFrame nv12(std::uint32_t w, std::uint32_t h, auto luma, std::uint8_t u, std::uint8_t v,
                           std::size_t pad = 0) {
    decoder::DecodedFrame f;
    f.pixel_format = decoder::PixelFormat::Nv12;
    f.coded_width = w;
    f.coded_height = h;
    f.visible = {0, 0, w, h};
    decoder::Plane yp{std::vector<std::uint8_t>((w + pad) * h), w + pad, h};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            yp.data[y * (w + pad) + x] = luma(x, y);
        }
    }
    const std::uint32_t ch = h - h / 2;
    decoder::Plane uv{std::vector<std::uint8_t>((w + pad) * ch), w + pad, ch};
    for (std::size_t i = 0; i + 1 < uv.data.size(); i += 2) {
        uv.data[i] = u;
        uv.data[i + 1] = v;
    }
    f.storage = std::vector<decoder::Plane>{std::move(yp), std::move(uv)};
    return f;
}

TEST_F(CompositorGpu, YuvFramesConvertLimitedRangeBt709) {
    // Y 16 and 235 with neutral chroma: black and white; the BT.709 code of
    // pure red (63, 102, 240) comes back red. Luma rows padded to 80 bytes.
    const auto f = nv12(
        64, 32, [](std::uint32_t x, std::uint32_t) { return x < 32 ? 16 : 235; }, 128, 128, 16);
    const auto red = nv12(
        16, 16, [](std::uint32_t, std::uint32_t) { return 63; }, 102, 240);
    CompositorLayer a;
    a.source = source::Yuv{&f};
    a.placement = {32, 12, 64, 24, 0, 1.0F};
    CompositorLayer b;
    b.source = source::Yuv{&red};
    b.placement = {32, 40, 16, 16, 0, 1.0F};
    Sink s = render(kCanvas, {a, b});
    EXPECT_PIXEL(s, 10, 12, 0, 0, 0, 255);
    EXPECT_PIXEL(s, 54, 12, 255, 255, 255, 255);
    const auto r = s.at(32, 40);
    EXPECT_TRUE(near(r, {255, 0, 0, 255}, 2)) << r[0] << ", " << r[1] << ", " << r[2];

    // Red through the encoder's own converter.
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 255;
        rgba[i + 3] = 255;
    }
    const std::vector<std::uint8_t> packed = encoder::yuv::rgba_to_nv12(rgba, 16, 16, 64, true);
    ASSERT_EQ(packed.size(), 16U * 16 * 3 / 2);
    decoder::DecodedFrame converted;
    converted.pixel_format = decoder::PixelFormat::Nv12;
    converted.coded_width = 16;
    converted.coded_height = 16;
    converted.visible = {0, 0, 16, 16};
    converted.storage = std::vector<decoder::Plane>{
        {std::vector<std::uint8_t>(packed.begin(), packed.begin() + 256), 16, 16},
        {std::vector<std::uint8_t>(packed.begin() + 256, packed.end()), 16, 8}};
    CompositorLayer e;
    e.source = source::Yuv{&converted};
    e.placement = {8, 40, 16, 16, 0, 1.0F};
    Sink u = render(kCanvas, {e});
    const auto v = u.at(8, 40);
    EXPECT_TRUE(near(v, {255, 0, 0, 255}, 2)) << v[0] << ", " << v[1] << ", " << v[2];

    // The same picture as I420.
    decoder::DecodedFrame i420;
    i420.pixel_format = decoder::PixelFormat::Yuv420p;
    i420.coded_width = 16;
    i420.coded_height = 16;
    i420.visible = {0, 0, 16, 16};
    i420.storage = std::vector<decoder::Plane>{{std::vector<std::uint8_t>(256, 63), 16, 16},
                                               {std::vector<std::uint8_t>(64, 102), 8, 8},
                                               {std::vector<std::uint8_t>(64, 240), 8, 8}};
    CompositorLayer c;
    c.source = source::Yuv{&i420};
    c.placement = {32, 24, 16, 16, 0, 1.0F};
    Sink t = render(kCanvas, {c});
    const auto q = t.at(32, 24);
    EXPECT_TRUE(near(q, {255, 0, 0, 255}, 2)) << q[0] << ", " << q[1] << ", " << q[2];
}

TEST_F(CompositorGpu, QuarterTurnedFrameFillsItsDisplayLayer) {
    // 64 x 32 coded, left black and right white, shown turned clockwise:
    // a 32 x 64 picture whose top is black and bottom white.
    auto turned = nv12(
        64, 32, [](std::uint32_t x, std::uint32_t) { return x < 32 ? 16 : 235; }, 128, 128);
    turned.rotation = 1;
    CompositorLayer l;
    l.source = source::Yuv{&turned};
    l.placement = {40, 40, 32, 64, 0, 1.0F};
    Sink s = render({80, 80, {10, 20, 30, 255}}, {l});
    EXPECT_PIXEL(s, 40, 20, 0, 0, 0, 255);
    EXPECT_PIXEL(s, 40, 60, 255, 255, 255, 255);
    EXPECT_PIXEL(s, 22, 30, 10, 20, 30, 255);  // left of the 32-wide layer (x 24..56)
    EXPECT_PIXEL(s, 57, 30, 10, 20, 30, 255);
    EXPECT_PIXEL(s, 25, 30, 0, 0, 0, 255);
    EXPECT_PIXEL(s, 40, 6, 10, 20, 30, 255);   // above it

    // A crop of the display's top half keeps only black.
    l.uv_rect = {0.0F, 0.0F, 1.0F, 0.5F};
    Sink c = render({80, 80, {10, 20, 30, 255}}, {l});
    EXPECT_PIXEL(c, 40, 60, 0, 0, 0, 255);
}

TEST_F(CompositorGpu, RefusedInputs) {
    Sink sink;
    EXPECT_EQ(comp->render_frame({0, 720, {}}, {}, sink).error().message(), "invalid canvas dimensions: 0x720");
    const std::uint32_t too_wide = comp->max_texture_size() + 1;
    EXPECT_TRUE(comp->render_frame({too_wide, 4, {}}, {}, sink).error().is<CompositorError::InvalidCanvas>());

    struct Case {
        decoder::PixelFormat format;
        decoder::NativeSurfaceKind kind;
        std::string message;
    };
    for (const Case& c : {Case{decoder::PixelFormat::P010, decoder::NativeSurfaceKind::DmaBuf,
                               "unsupported frame format: zero-copy import supports NV12 DMA-BUF surfaces; got P010"},
                          Case{decoder::PixelFormat::Nv12, decoder::NativeSurfaceKind::DmaBuf,
                               "unsupported frame format: Vulkan surface import is unavailable on this device"},
                          Case{decoder::PixelFormat::Nv12, decoder::NativeSurfaceKind::AHardwareBuffer,
                               "unsupported frame format: GPU surface kind AHardwareBuffer import is not implemented yet"}}) {
        decoder::DecodedFrame f;
        f.pixel_format = c.format;
        f.coded_width = 16;
        f.coded_height = 16;
        static decoder::SharedDmaBufSurface desc;
        f.storage = decoder::NativeSurface{&desc, decoder::SurfaceOwner{nullptr, [](void*) {}}, c.kind};
        CompositorLayer l;
        l.source = source::Yuv{&f};
        l.placement = {8, 8, 16, 16, 0, 1};
        const CompositorItem it = item::Layer{&l};
        auto r = comp->render_frame(kCanvas, std::span(&it, 1), sink);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().is<CompositorError::UnsupportedFrame>());
        EXPECT_EQ(r.error().message(), c.message);
    }
    decoder::DecodedFrame empty;
    CompositorLayer l;
    l.source = source::Yuv{&empty};
    const CompositorItem it = item::Layer{&l};
    EXPECT_EQ(comp->render_frame(kCanvas, std::span(&it, 1), sink).error().message(),
              "malformed frame: coded size is 0x0");
}

TEST_F(CompositorGpu, OddWidthsRepackPaddedRows) {
    // 65 px rows are read back at a 512-byte pitch and repacked tightly.
    CompositorLayer right = solid({255, 255, 255, 255}, {64.5F, 4, 1, 8, 0, 1});
    Sink s = render({65, 8, {0, 0, 0, 255}}, {right});
    ASSERT_EQ(s.pixels.size(), 65U * 8 * 4);
    for (std::uint32_t y = 0; y < 8; ++y) {
        EXPECT_PIXEL(s, 64, y, 255, 255, 255, 255);
        EXPECT_PIXEL(s, 63, y, 0, 0, 0, 255);
    }
}

}  // namespace
}  // namespace tarvine::compositor

namespace tarvine::compositor {
namespace {

TEST_F(CompositorGpu, GlyphRunDrawsEachInstanceFromOneAtlas) {
    const std::vector<core::RgbaImage> bitmaps{
        core::RgbaImage{std::vector<std::uint8_t>(8 * 8 * 4, 255), 8, 8},
        core::RgbaImage{},
    };
    std::vector<std::uint8_t> red(6 * 6 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    const std::vector<core::RgbaImage> three{bitmaps[0], bitmaps[1], core::RgbaImage{red, 6, 6}};
    CompositorLayer l;
    l.placement = {32, 24, 64, 48, 0, 1};
    l.source = source::Glyphs{bitmaps,
                              {GlyphInstance{10, 10, 8, 8, 0, 0, 1}, GlyphInstance{30, 10, 16, 16, 0, 0, 0.5F},
                               GlyphInstance{50, 10, 8, 8, 1, 0, 1},  // the empty bitmap: skipped
                               GlyphInstance{50, 30, 8, 8, 0, 0, 0}},  // invisible
                              7};
    Sink s = render(kCanvas, {l});
    EXPECT_PIXEL(s, 10, 10, 255, 255, 255, 255);
    EXPECT_PIXEL(s, 30, 10, 133, 138, 143, 255);  // half over the background
    EXPECT_PIXEL(s, 36, 16, 133, 138, 143, 255);  // drawn at twice its size
    EXPECT_PIXEL(s, 50, 10, 10, 20, 30, 255);
    EXPECT_PIXEL(s, 50, 30, 10, 20, 30, 255);
    EXPECT_EQ(comp->glyph_atlas_builds(), 1U);

    (void)render(kCanvas, {l});
    EXPECT_EQ(comp->glyph_atlas_builds(), 1U);  // the same run reuses its atlas

    l.source = source::Glyphs{three, {GlyphInstance{10, 10, 6, 6, 2, 0, 1}}, 7};
    Sink changed = render(kCanvas, {l});
    EXPECT_EQ(comp->glyph_atlas_builds(), 2U);  // another bitmap count under the key repacks
    EXPECT_PIXEL(changed, 10, 10, 255, 0, 0, 255);
}

TEST_F(CompositorGpu, GlyphRunWithNothingVisibleIsRefused) {
    const std::vector<core::RgbaImage> bitmaps{core::RgbaImage{std::vector<std::uint8_t>(4 * 4 * 4, 255), 4, 4}};
    CompositorLayer l;
    l.placement = {32, 24, 64, 48, 0, 1};
    l.source = source::Glyphs{bitmaps, {GlyphInstance{10, 10, 4, 4, 0, 0, 0}}, 1};
    const CompositorItem it = item::Layer{&l};
    Sink sink;
    EXPECT_EQ(comp->render_frame(kCanvas, std::span(&it, 1), sink).error().message(),
              "malformed frame: glyphs layer produced no visible instances");
}

}  // namespace
}  // namespace tarvine::compositor
