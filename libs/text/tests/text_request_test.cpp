#include <gtest/gtest.h>

#include "tarvine/text/text_request.hpp"

namespace tarvine::text {
namespace {

models::generator::Text make_text(std::string content, float size, float line_spacing = 1.2F) {
    models::generator::Text t;
    t.content = std::move(content);
    t.style.size = size;
    t.style.line_spacing = line_spacing;
    return t;
}

TEST(TextRequest, SizesScaleWithCanvasHeightToQuarterPixels) {
    struct Case {
        float size;
        std::uint32_t height;
        float font_size;
        float line_height;
    };
    for (const Case& c : {Case{48, 1080, 48, 57.5F}, Case{48, 720, 32, 38.5F},
                          Case{47, 1920, 83.5F, 100.25F}}) {
        auto r = text_request(make_text("Hi", c.size), 0, 1000, c.height);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->params.font_size, c.font_size) << c.size << " at " << c.height;
        EXPECT_EQ(r->params.line_height, c.line_height) << c.size << " at " << c.height;
    }
}

TEST(TextRequest, StyleFieldsConvert) {
    auto t = make_text("hello world", 54);
    t.style.case_ = models::TextCase::Title;
    t.style.fill = models::Rgba{1, 2, 3, 4};
    t.style.letter_spacing = 3.0F;
    t.style.stroke = models::TextStroke{models::Rgba{255, 0, 0, 255}, 4.0F};
    t.style.background = models::TextBackground{models::Rgba{0, 0, 0, 128}, 0.5F};
    t.style.shadow = models::TextShadow{models::Rgba{0, 0, 0, 255}, 0.25F, 6.0F};
    auto r = text_request(t, 0, 1280, 720);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->text, "Hello World");
    EXPECT_EQ(r->params.family, "");
    EXPECT_EQ(r->params.fill, 0x04030201U);
    EXPECT_EQ(r->params.letter_spacing, 2.0F);
    EXPECT_EQ(r->params.wrap_width, 1280.0F);
    ASSERT_TRUE(r->params.stroke && r->params.background && r->params.shadow);
    EXPECT_FLOAT_EQ(r->params.stroke->width, 4.0F * 720 / 1080);
    EXPECT_EQ(r->params.background->radius, 0.5F);  // unscaled
    EXPECT_EQ(r->params.shadow->blur, 0.25F);       // unscaled
    EXPECT_FLOAT_EQ(r->params.shadow->distance, 4.0F);

    t.style.wrap = false;
    EXPECT_FALSE(text_request(t, 0, 1280, 720)->params.wrap_width.has_value());
}

TEST(TextRequest, SamplesKeyframedStyleAtTheTick) {
    auto t = make_text("a", 0);
    t.style.size = models::Param<float>::keyframed(
        {{0, 10.0F, {}, std::nullopt}, {10, 30.0F, {}, std::nullopt}});
    EXPECT_EQ(text_request(t, 5, 100, 1080)->params.font_size, 20.0F);
}

TEST(TextRequest, BlankTextGivesNoRequest) {
    for (const char* s : {"", "   ", "\t\n", "\u3000"}) {
        EXPECT_FALSE(text_request(make_text(s, 48), 0, 100, 100).has_value()) << s;
    }
    EXPECT_TRUE(text_request(make_text(" x ", 48), 0, 100, 100).has_value());
}

}  // namespace
}  // namespace tarvine::text
