#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/text/testing/pinned_fonts.hpp"
#include "tarvine/text/effects.hpp"
#include "tarvine/text/text_system.hpp"

namespace tarvine::text {
namespace {

TextRenderParams params(float size = 40.0F) {
    TextRenderParams p;
    p.font_size = size;
    p.line_height = size * 1.2F;
    p.align_h = TextAlignH::Left;
    return p;
}

class TextLayoutTest : public ::testing::Test {
protected:
    testing::PinnedFonts fonts_;
    TextSystem system_;
};

TEST_F(TextLayoutTest, BlankTextHasNoInk) {
    for (const char* text : {"", "   ", " \n "}) {
        const TextLayout l = layout(system_, text, params());
        EXPECT_EQ(l.width, 0U) << '"' << text << '"';
        EXPECT_EQ(l.height, 0U);
        for (const GlyphSprite& s : l.sprites) {
            EXPECT_EQ(s.width, 0U);
        }
        EXPECT_EQ(render_text_layer(system_, text, params()).width, 0U);
    }
}

TEST_F(TextLayoutTest, RightAlignedLinesEndFlushWithoutAWrapWidth) {
    TextRenderParams p = params();
    p.align_h = TextAlignH::Right;
    const TextLayout l = layout(system_, "bb\nabbbb", p);
    const auto last_of = [&](std::uint32_t line) {
        const GlyphSprite* found = nullptr;
        for (const GlyphSprite& s : l.sprites) {
            if (s.line == line) {
                found = &s;
            }
        }
        return found;
    };
    ASSERT_NE(last_of(0), nullptr);
    ASSERT_NE(last_of(1), nullptr);
    EXPECT_NEAR(last_of(0)->x + static_cast<float>(last_of(0)->width),
                last_of(1)->x + static_cast<float>(last_of(1)->width), 1.0F);
    EXPECT_GT(l.sprites.front().x, 20.0F);  // the short line is pushed right
}

TEST_F(TextLayoutTest, CombiningMarkJoinsItsBaseInOneSprite) {
    const TextLayout l = layout(system_, "e\xCC\x81", params());
    ASSERT_EQ(l.sprites.size(), 1U);
    EXPECT_EQ(l.sprites[0].text_start, 0U);
    EXPECT_EQ(l.sprites[0].text_end, 3U);
    EXPECT_GT(l.sprites[0].height, 0U);
}

TEST_F(TextLayoutTest, SpaceIsAnEmptySpriteAtItsPenAndLineTop) {
    const TextLayout l = layout(system_, "a b", params());
    ASSERT_EQ(l.sprites.size(), 3U);
    const GlyphSprite& a = l.sprites[0];
    const GlyphSprite& space = l.sprites[1];
    const GlyphSprite& b = l.sprites[2];
    EXPECT_EQ(space.width, 0U);
    EXPECT_EQ(space.height, 0U);
    EXPECT_EQ(space.text_start, 1U);
    EXPECT_GE(space.x, a.x + static_cast<float>(a.width) - 1.0F);  // the pen after "a"
    EXPECT_LT(space.x, b.x);
    EXPECT_LT(space.y, b.y);  // the line's top lies above every ascender
    EXPECT_EQ(space.baseline, b.baseline);
}

TEST_F(TextLayoutTest, HebrewSpritesComeInLogicalOrderRightToLeft) {
    const TextLayout l = layout(system_, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", params());  // shalom
    ASSERT_EQ(l.sprites.size(), 4U);
    for (std::size_t i = 1; i < l.sprites.size(); ++i) {
        EXPECT_EQ(l.sprites[i].text_start, l.sprites[i - 1].text_end);
        EXPECT_LT(l.sprites[i].x, l.sprites[i - 1].x);
    }
}

TEST_F(TextLayoutTest, WrapWidthBreaksAtSpacesWithNoLineWider) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    TextRenderParams p = params(30.0F);
    p.wrap_width = 200.0F;
    const TextLayout l = layout(system_, text, p);
    std::uint32_t lines = 0;
    for (const GlyphSprite& s : l.sprites) {
        lines = std::max(lines, s.line + 1);
    }
    EXPECT_GT(lines, 2U);
    for (std::uint32_t line = 0; line < lines; ++line) {
        float left = 1e9F;
        float right = -1e9F;
        std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
        for (const GlyphSprite& s : l.sprites) {
            if (s.line == line) {
                first = std::min(first, s.text_start);
                if (s.width != 0) {
                    left = std::min(left, s.x);
                    right = std::max(right, s.x + static_cast<float>(s.width));
                }
            }
        }
        EXPECT_LE(right - left, 200.0F) << line;
        EXPECT_TRUE(first == 0 || text[first - 1] == ' ') << "line " << line << " starts inside a word";
    }
}

TEST_F(TextLayoutTest, DegenerateSizesAndSpacingAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float size, spacing;
        float same_size, same_spacing;
    };
    const Case cases[] = {
        {"size 0.5 is 1 px", 0.5F, 0.0F, 1.0F, 0.0F},
        {"NaN spacing is none", 20.0F, nan, 20.0F, 0.0F},
        {"spacing 10000 is 4096", 20.0F, 10000.0F, 20.0F, 4096.0F},
    };
    for (const Case& c : cases) {
        TextRenderParams a = params(c.size);
        a.letter_spacing = c.spacing;
        a.line_height = 20.0F;
        TextRenderParams b = params(c.same_size);
        b.letter_spacing = c.same_spacing;
        b.line_height = 20.0F;
        EXPECT_EQ(layout(system_, "Ab", a), layout(system_, "Ab", b)) << c.name;
    }
    TextRenderParams wide = params(20.0F);
    wide.letter_spacing = 10000.0F;
    const TextLayout l = layout(system_, "Ab", wide);
    ASSERT_EQ(l.sprites.size(), 2U);
    EXPECT_NEAR(l.sprites[1].x - l.sprites[0].x, 4096.0F, 20.0F);
}

TEST_F(TextLayoutTest, TransparentFillKeepsEverySpritesPlace) {
    TextRenderParams opaque = params();
    TextRenderParams clear = params();
    clear.fill = 0x00FFFFFFU;
    const TextLayout a = layout(system_, "Hello, world", opaque);
    const TextLayout b = layout(system_, "Hello, world", clear);
    ASSERT_EQ(a.sprites.size(), b.sprites.size());
    for (std::size_t i = 0; i < a.sprites.size(); ++i) {
        EXPECT_EQ(a.sprites[i].x, b.sprites[i].x);
        EXPECT_EQ(a.sprites[i].y, b.sprites[i].y);
        EXPECT_EQ(a.sprites[i].width, b.sprites[i].width);
        EXPECT_EQ(a.sprites[i].height, b.sprites[i].height);
        EXPECT_TRUE(std::all_of(b.sprites[i].pixels.begin(), b.sprites[i].pixels.end(),
                                [](std::uint8_t v) { return v == 0; }));
    }
    EXPECT_EQ(a.width, b.width);
}

TEST_F(TextLayoutTest, BoldIsHeavierThanRegular) {
    TextRenderParams bold = params();
    bold.bold = true;
    const auto ink = [](const TextLayout& l) {
        std::uint64_t sum = 0;
        for (const GlyphSprite& s : l.sprites) {
            for (std::size_t i = 3; i < s.pixels.size(); i += 4) {
                sum += s.pixels[i];
            }
        }
        return sum;
    };
    EXPECT_GT(ink(layout(system_, "Heavy", bold)), ink(layout(system_, "Heavy", params())) * 11 / 10);
}

TEST_F(TextLayoutTest, FinishedImagePlacesTheBoxAtTheMargin) {
    TextRenderParams p = params();
    p.fill = 0xFF0000FFU;
    p.stroke = TextStrokeParams{0xFFFFFFFFU, 3.0F};
    const TextLayout l = layout(system_, "Hi", p);
    const core::RgbaImage img = render_text_layer(system_, "Hi", p);
    const std::uint32_t m = effects::effect_margin(p);
    EXPECT_EQ(img.width, l.width + 2 * m);
    EXPECT_EQ(img.height, l.height + 2 * m);
}

TEST_F(TextLayoutTest, CachesKeyOnWhatChangesTheirResult) {
    TextRenderParams p = params();
    (void)render_text_layer(system_, "cached", p);
    TextCacheStats s = system_.cache_stats();
    EXPECT_EQ(s.layout_misses, 1U);
    EXPECT_EQ(s.raster_misses, 1U);

    TextRenderParams bottom = p;
    bottom.align_v = TextAlignV::Bottom;
    (void)render_text_layer(system_, "cached", bottom);
    s = system_.cache_stats();
    EXPECT_EQ(s.raster_hits, 1U);
    EXPECT_EQ(s.layout_misses, 1U);

    TextRenderParams shaded = p;
    shaded.shadow = TextShadowParams{0xFF000000U, 0.1F, 4.0F};
    (void)render_text_layer(system_, "cached", shaded);
    s = system_.cache_stats();
    EXPECT_EQ(s.raster_misses, 2U);
    EXPECT_EQ(s.layout_hits, 1U);
    EXPECT_EQ(s.layout_misses, 1U);
}

TEST_F(TextLayoutTest, CachesEmptyWholeAtTheSixtyFifthEntry) {
    for (int i = 0; i < 64; ++i) {
        (void)layout(system_, "n" + std::to_string(i), params(12.0F));
    }
    EXPECT_EQ(system_.cache_stats().layout_entries, 64U);
    (void)layout(system_, "one more", params(12.0F));
    EXPECT_EQ(system_.cache_stats().layout_entries, 1U);
}

TEST_F(TextLayoutTest, AnimatedSpritesCarryTheirStrokeAndTheUnderlayNoGlyphs) {
    TextRenderParams p = params();
    p.stroke = TextStrokeParams{0xFF00FF00U, 2.0F};
    p.background = TextBackgroundParams{0xFF2828C8U, 0.0F};
    p.underline = true;
    const TextLayout l = layout(system_, "Ti", p);
    const AnimatedTextRaster r = layout_with_effects(l, p);
    ASSERT_EQ(r.sprites.size(), l.sprites.size());
    EXPECT_EQ(r.sprites[0].width, l.sprites[0].width + 6);  // margin of the stroke: 2 + 1 each side
    EXPECT_EQ(r.sprites[0].x, l.sprites[0].x - 3.0F);
    ASSERT_TRUE(r.underlay.has_value());
    TextRenderParams under = p;
    under.stroke.reset();
    const float mu = static_cast<float>(effects::effect_margin(under));
    EXPECT_EQ(r.underlay_x, -mu);
    // Where a glyph is, the underlay shows only the box colour.
    const GlyphSprite& t = l.sprites[0];
    const auto cx = static_cast<std::uint32_t>(t.x + mu) + t.width / 2;
    const auto cy = static_cast<std::uint32_t>(t.y + mu) + 2;
    const std::uint8_t* px = &r.underlay->data[(std::size_t{cy} * r.underlay->width + cx) * 4];
    EXPECT_EQ(px[0], 200);
    EXPECT_EQ(px[1], 40);
}

TEST_F(TextLayoutTest, HugeTextRasterIsEmptyPastTheSideLimit) {
    system_.set_max_raster_side(256);
    EXPECT_EQ(render_text_layer(system_, "wide text", params(200.0F)).width, 0U);
    EXPECT_GT(render_text_layer(system_, "w", params(20.0F)).width, 0U);
}

TEST(FontCatalog, FolderOfTwoFamiliesListsEachOnceSorted) {
    testing::PinnedFonts fonts({"DejaVuSerif.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSerif-Bold.ttf"});
    EXPECT_EQ(catalog_fonts(), (std::vector<std::string>{"DejaVu Sans", "DejaVu Serif"}));
}

}  // namespace
}  // namespace tarvine::text
