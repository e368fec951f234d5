// Text items into layers, without a GPU: placement, the glyph run and its key.

#include <gtest/gtest.h>

#include <optional>

#include "tarvine/text/testing/pinned_fonts.hpp"
#include "text_realize.hpp"

namespace tarvine::render::realize {
namespace {

text::TextRenderParams title_params() {
    text::TextRenderParams p;
    p.font_size = 60.0F;
    p.line_height = 72.0F;
    return p;
}

ResolvedItem text_item(const std::string& s, const text::TextRenderParams& p,
                       std::optional<TextAnimation> animation = std::nullopt) {
    ResolvedItem item;
    item.position = {960.0F, 540.0F};
    item.raster_sized = true;
    item.size = {1.0F, 1.0F};
    item.content = content::Text{s, p, std::move(animation)};
    return item;
}

TEST(TextPlacement, AlignmentShiftsOnTheCanvasAndScaleSizesTheBlock) {
    struct Case {
        const char* name;
        text::TextAlignH h;
        text::TextAlignV v;
        std::array<float, 2> scale;
        float cx, cy, w, h_;
    };
    const Case cases[] = {
        {"left block at the centre touches the left edge", text::TextAlignH::Left, text::TextAlignV::Middle,
         {1, 1}, 200, 540, 400, 100},
        {"right and bottom", text::TextAlignH::Right, text::TextAlignV::Bottom, {1, 1}, 1720, 1030, 400, 100},
        {"clip scale 2 draws twice the raster", text::TextAlignH::Center, text::TextAlignV::Middle, {2, 2}, 960,
         540, 800, 200},
        {"a half-size preview draws the raster size", text::TextAlignH::Center, text::TextAlignV::Top,
         {1, 1}, 960, 50, 400, 100},
    };
    for (const Case& c : cases) {
        text::TextRenderParams p;
        p.align_h = c.h;
        p.align_v = c.v;
        ResolvedItem item = text_item("x", p);
        item.size = c.scale;
        const compositor::LayerPlacement got = place_text_block(item, p, 400, 100, 1920, 1080);
        EXPECT_FLOAT_EQ(got.center_x, c.cx) << c.name;
        EXPECT_FLOAT_EQ(got.center_y, c.cy) << c.name;
        EXPECT_FLOAT_EQ(got.width, c.w) << c.name;
        EXPECT_FLOAT_EQ(got.height, c.h_) << c.name;
    }
}

TEST(TextPlacement, AtlasKeyFollowsTextAndStyle) {
    const text::TextRenderParams p = title_params();
    text::TextRenderParams stroked = p;
    stroked.stroke = text::TextStrokeParams{0xFF000000U, 2.0F};
    text::TextRenderParams bottom = p;
    bottom.align_v = text::TextAlignV::Bottom;
    EXPECT_EQ(atlas_key("Title", p), atlas_key("Title", title_params()));
    EXPECT_NE(atlas_key("Title", p), atlas_key("Titles", p));
    EXPECT_NE(atlas_key("Title", p), atlas_key("Title", stroked));
    EXPECT_NE(atlas_key("Title", p), atlas_key("Title", bottom));
}

class TextLayers : public ::testing::Test {
protected:
    text::testing::PinnedFonts fonts_;
    TextContext ctx_;
    SceneImages images_;

    std::vector<compositor::CompositorLayer> layers(const ResolvedItem& item) {
        return text_layers(ctx_, images_, item, std::get<content::Text>(item.content), {}, 1920, 1080);
    }
};

TEST_F(TextLayers, PlainTextIsOneRasterOfTheFinishedImage) {
    const ResolvedItem item = text_item("Hello", title_params());
    const auto out = layers(item);
    ASSERT_EQ(out.size(), 1U);
    const auto* rgba = std::get_if<compositor::source::Rgba>(&out[0].source);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(out[0].placement.width, static_cast<float>(rgba->image->width));
    EXPECT_TRUE(layers(text_item("   ", title_params())).empty());
}

TEST_F(TextLayers, AnimatedTitleIsAGlyphRunOverItsUnderlay) {
    text::TextRenderParams p = title_params();
    p.background = text::TextBackgroundParams{0xFF2828C8U, 0.0F};
    const ResolvedItem item = text_item("Hi yo", p, TextAnimation{"char_fade_in", 1.0F, 1.0F, 1.0F, 0});
    const auto out = layers(item);
    ASSERT_EQ(out.size(), 2U);
    EXPECT_TRUE(std::holds_alternative<compositor::source::Rgba>(out[0].source));
    const auto& run = std::get<compositor::source::Glyphs>(out[1].source);
    EXPECT_EQ(run.bitmaps.size(), 5U);  // one bitmap a sprite, the space's empty
    EXPECT_EQ(run.glyphs.size(), 4U);
    EXPECT_EQ(run.bitmaps[2].width, 0U);
    EXPECT_EQ(run.atlas_key, atlas_key("Hi yo", p));
    // At full progress every glyph sits where the finished raster has it:
    // the block's top-left plus its position in the box.
    const text::TextLayout l = text::layout(ctx_.system, "Hi yo", p);
    const float left = 960.0F - static_cast<float>(l.width) / 2.0F;
    const compositor::GlyphInstance& first = run.glyphs[0];
    EXPECT_NEAR(first.center_x - first.width / 2.0F, left + l.sprites[0].x, 0.01F);
    EXPECT_FLOAT_EQ(first.opacity, 1.0F);
    EXPECT_FLOAT_EQ(out[1].placement.opacity, 1.0F);
}

TEST_F(TextLayers, FullyFadedFrameDrawsOnlyTheUnderlay) {
    text::TextRenderParams p = title_params();
    const TextAnimation gone{"char_fade_out", 1.0F, 1.0F, 1.0F, 1};
    EXPECT_TRUE(layers(text_item("Hello", p, gone)).empty());
    p.background = text::TextBackgroundParams{0xFF2828C8U, 0.0F};
    const auto boxed = layers(text_item("Hello", p, gone));
    ASSERT_EQ(boxed.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<compositor::source::Rgba>(boxed[0].source));
}

}  // namespace
}  // namespace tarvine::render::realize
