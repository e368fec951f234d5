#include "tarvine/text/effects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarvine::text::effects {
namespace {

constexpr std::uint32_t kRed = 0xFF0000FFU;
constexpr std::uint32_t kWhite = 0xFFFFFFFFU;

// A layout of one opaque white pixel at the origin of a 1 x 1 box.
TextLayout dot() {
    TextLayout l;
    l.width = 1;
    l.height = 1;
    GlyphSprite s;
    s.width = 1;
    s.height = 1;
    s.pixels = {255, 255, 255, 255};
    s.baseline = 1.0F;
    l.sprites.push_back(s);
    return l;
}

const std::uint8_t* at(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    return &img.data[(std::size_t{y} * img.width + x) * 4];
}

TEST(TextEffects, StrokeOfWidthTwoOnADotIsADiscOfThirteenPixelsUnderTheDot) {
    TextRenderParams p;
    p.font_size = 10.0F;
    p.stroke = TextStrokeParams{kRed, 2.0F};
    const core::RgbaImage img = rasterize(dot(), p);
    ASSERT_EQ(img.width, 7U);  // margin 2 + 1
    ASSERT_EQ(img.height, 7U);
    int inked = 0;
    for (std::uint32_t y = 0; y < 7; ++y) {
        for (std::uint32_t x = 0; x < 7; ++x) {
            const int dx = static_cast<int>(x) - 3;
            const int dy = static_cast<int>(y) - 3;
            const std::uint8_t* px = at(img, x, y);
            if (dx * dx + dy * dy <= 4) {
                ++inked;
                const bool centre = dx == 0 && dy == 0;
                EXPECT_EQ(px[0], 255) << x << "," << y;
                EXPECT_EQ(px[1], centre ? 255 : 0) << x << "," << y;
                EXPECT_EQ(px[3], 255);
            } else {
                EXPECT_EQ(px[3], 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(inked, 13);
}

TEST(TextEffects, EffectMarginCases) {
    struct Case {
        const char* name;
        TextRenderParams p;
        std::uint32_t margin;
    };
    const auto with = [](auto f) {
        TextRenderParams p;
        p.font_size = 40.0F;
        f(p);
        return p;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"plain", with([](TextRenderParams&) {}), 0},
        {"blur 0.02 at 40 is radius 1", with([](TextRenderParams& p) { p.shadow = TextShadowParams{kRed, 0.02F, 0}; }),
         3},
        {"blur of half a pixel is none",
         with([](TextRenderParams& p) {
             p.font_size = 1.0F;
             p.shadow = TextShadowParams{kRed, 0.5F, 0};
         }),
         1},
        {"distance -10", with([](TextRenderParams& p) { p.shadow = TextShadowParams{kRed, 0.0F, -10.0F}; }), 9},
        {"stroke 5000 acts as 4096", with([](TextRenderParams& p) { p.stroke = TextStrokeParams{kRed, 5000.0F}; }),
         4096},
        {"stroke NaN", with([](TextRenderParams& p) { p.stroke = TextStrokeParams{kRed, nan}; }), 0},
        {"stroke negative", with([](TextRenderParams& p) { p.stroke = TextStrokeParams{kRed, -3.0F}; }), 0},
        {"transparent box", with([](TextRenderParams& p) { p.background = TextBackgroundParams{0x00FFFFFFU, 0}; }),
         8},
        {"underline and stroke",
         with([](TextRenderParams& p) {
             p.underline = true;
             p.stroke = TextStrokeParams{kRed, 2.0F};
         }),
         11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effect_margin(c.p), c.margin) << c.name;
    }
}

TEST(TextEffects, ShadowDistanceMovesWholePixelsOnBothAxes) {
    TextRenderParams p;
    p.font_size = 10.0F;
    p.shadow = TextShadowParams{0xFF00FF00U, 0.0F, -10.0F};
    const core::RgbaImage img = rasterize(dot(), p);
    const std::uint32_t m = effect_margin(p);
    EXPECT_EQ(at(img, m - 7, m - 7)[1], 255);
    EXPECT_EQ(at(img, m - 7, m - 7)[3], 255);
    EXPECT_EQ(at(img, m, m)[0], 255);  // the dot on top
    EXPECT_EQ(at(img, m + 7, m + 7)[3], 0);
}

TEST(TextEffects, BlurredShadowReachesTwoRoundsOfItsRadius) {
    TextRenderParams p;
    p.font_size = 40.0F;
    p.shadow = TextShadowParams{0xFF000000U, 0.05F, 0.0F};  // radius 2
    const core::RgbaImage img = rasterize(dot(), p);
    const std::uint32_t m = effect_margin(p);
    EXPECT_GT(at(img, m + 2, m)[3], 0);
    EXPECT_EQ(at(img, m + 5, m)[3], 0);
}

TEST(TextEffects, SquareBoxEdgeThroughAPixelCentreGivesHalfCoverage) {
    TextRenderParams p;
    p.font_size = 2.5F / 0.18F;  // spread 2.5: the box edge passes through pixel centres
    p.background = TextBackgroundParams{(254U << 24U) | 0x0000C8U, 0.0F};
    TextLayout l;
    l.width = 4;
    l.height = 4;
    const core::RgbaImage img = rasterize(l, p);
    ASSERT_EQ(img.width, 10U);
    EXPECT_EQ(at(img, 0, 5)[3], 127);
    EXPECT_EQ(at(img, 5, 5)[3], 254);
    EXPECT_EQ(at(img, 5, 5)[0], 200);
}

TEST(TextEffects, RoundBoxHasHalfCircleEnds) {
    TextRenderParams p;
    p.font_size = 10.0F;
    p.background = TextBackgroundParams{0xFFFFFFFFU, 1.0F};
    TextLayout l;
    l.width = 40;
    l.height = 6;  // box 44 x 10 after the spread of 2
    const core::RgbaImage img = rasterize(l, p);
    EXPECT_EQ(at(img, 0, 0)[3], 0);
    EXPECT_EQ(at(img, 22, 0)[3], 255);
    EXPECT_EQ(at(img, 1, 5)[3], 255);
    EXPECT_GT(at(img, 0, 5)[3], 200);
}

TEST(TextEffects, UnderlineOffsetAndThickness) {
    struct Case {
        float size;
        std::uint32_t y0, y1;
    };
    // Baseline 20 with no margin: o = 0.08 s, t = max(round(0.06 s), 1).
    const Case cases[] = {{10.0F, 21, 22}, {50.0F, 24, 27}};
    for (const Case& c : cases) {
        TextLayout l;
        l.width = 30;
        l.height = 40;
        GlyphSprite a;
        a.width = 5;
        a.height = 5;
        a.x = 3.4F;
        a.baseline = 20.0F;
        GlyphSprite b = a;
        b.x = 20.0F;
        GlyphSprite space;  // no ink: not underlined, and does not stretch the line
        space.x = 28.0F;
        space.baseline = 20.0F;
        l.sprites = {a, b, space};
        const auto rects = underline_rects(l, c.size, 0, 30, 40);
        ASSERT_EQ(rects.size(), 1U) << c.size;
        EXPECT_EQ(rects[0], (PixelRect{3, c.y0, 25, c.y1})) << c.size;
    }
}

TEST(TextEffects, TransparentFillUnderlineIsNotPaintedButIsStroked) {
    TextLayout l;
    l.width = 20;
    l.height = 20;
    GlyphSprite a;
    a.width = 20;
    a.height = 2;
    a.pixels.assign(20 * 2 * 4, 0);
    a.baseline = 10.0F;
    l.sprites = {a};
    TextRenderParams p;
    p.font_size = 10.0F;
    p.fill = 0x00FFFFFFU;
    p.underline = true;
    const core::RgbaImage plain = rasterize(l, p);
    const std::uint32_t m = effect_margin(p);
    EXPECT_EQ(at(plain, m + 5, m + 11)[3], 0);
    p.stroke = TextStrokeParams{kRed, 1.0F};
    const core::RgbaImage stroked = rasterize(l, p);
    const std::uint32_t ms = effect_margin(p);
    EXPECT_EQ(at(stroked, ms + 5, ms + 11)[3], 255);
    EXPECT_EQ(at(stroked, ms + 5, ms + 11)[0], 255);
}

TEST(TextEffects, RasterPastTheSideLimitIsEmpty) {
    TextLayout l;
    l.width = 300;
    l.height = 10;
    TextRenderParams p;
    p.font_size = 10.0F;
    EXPECT_EQ(rasterize(l, p, 299).width, 0U);
    EXPECT_EQ(rasterize(l, p, 300).width, 300U);
}

}  // namespace
}  // namespace tarvine::text::effects
