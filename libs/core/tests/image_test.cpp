#include <gtest/gtest.h>

#include "tarvine/core/image.hpp"

using tarvine::core::RgbaImage;

namespace {
// Fills each pixel with (x, y, index, 255) so that positions can be traced.
RgbaImage numbered(std::uint32_t w, std::uint32_t h) {
    RgbaImage img = RgbaImage::make(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &img.data[(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(y * w + x);
            p[3] = 255;
        }
    }
    return img;
}

std::array<std::uint8_t, 4> px(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &img.data[(y * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    RgbaImage img = RgbaImage::make(w, h);
    for (std::size_t i = 0; i < img.data.size(); i += 4) {
        std::copy(c.begin(), c.end(), img.data.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return img;
}
}  // namespace

TEST(RgbaImage, NewIsZeroFilled) {
    const RgbaImage img = RgbaImage::make(2, 3);
    EXPECT_EQ(img.data, std::vector<std::uint8_t>(24, 0));
    EXPECT_TRUE(img.well_formed());
}

TEST(RgbaImage, LargerSourceIsCroppedAroundItsCentre) {
    RgbaImage dst = RgbaImage::make(4, 4);
    ASSERT_TRUE(dst.draw_centered(numbered(4, 4), 0, 0, 2, 2));
    // The source's middle 2x2 (1..2, 1..2) lands at the box corner.
    EXPECT_EQ(px(dst, 0, 0), (std::array<std::uint8_t, 4>{1, 1, 5, 255}));
    EXPECT_EQ(px(dst, 1, 1), (std::array<std::uint8_t, 4>{2, 2, 10, 255}));
    EXPECT_EQ(px(dst, 2, 2), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(RgbaImage, SmallerSourceIsCentredInTheBox) {
    RgbaImage dst = RgbaImage::make(4, 4);
    ASSERT_TRUE(dst.draw_centered(numbered(2, 2), 0, 0, 4, 4));
    EXPECT_EQ(px(dst, 1, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(px(dst, 2, 2), (std::array<std::uint8_t, 4>{1, 1, 3, 255}));
    EXPECT_EQ(px(dst, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(RgbaImage, BlendsStraightAlpha) {
    struct Case {
        std::array<std::uint8_t, 4> dst;
        std::array<std::uint8_t, 4> src;
        std::array<std::uint8_t, 4> want;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        {{0, 0, 0, 0}, {255, 255, 255, 128}, {255, 255, 255, 128}},
        {{10, 20, 30, 40}, {1, 2, 3, 0}, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, {1, 2, 3, 255}, {1, 2, 3, 255}},
    };
    for (const auto& c : cases) {
        RgbaImage dst = solid(1, 1, c.dst);
        ASSERT_TRUE(dst.draw_centered(solid(1, 1, c.src), 0, 0, 1, 1));
        EXPECT_EQ(px(dst, 0, 0), c.want);
    }
}

TEST(RgbaImage, PartlyOutsideBoxDrawsTheVisiblePart) {
    RgbaImage dst = RgbaImage::make(2, 2);
    ASSERT_TRUE(dst.draw_centered(solid(2, 2, {9, 9, 9, 255}), -1, -1, 2, 2));
    EXPECT_EQ(px(dst, 0, 0), (std::array<std::uint8_t, 4>{9, 9, 9, 255}));
    EXPECT_EQ(px(dst, 1, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(px(dst, 0, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(RgbaImage, RefusesMalformedImagesAndEmptyBoxes) {
    const RgbaImage good = solid(2, 2, {9, 9, 9, 255});
    RgbaImage bad_source = good;
    bad_source.data.pop_back();
    // A destination that claims more pixels than its buffer holds.
    RgbaImage short_dst = RgbaImage::make(2, 2);
    short_dst.width = 100;
    short_dst.height = 100;

    struct Case {
        RgbaImage dst;
        RgbaImage src;
        std::int32_t w, h;
    };
    const Case cases[] = {
        {RgbaImage::make(2, 2), bad_source, 2, 2},
        {short_dst, good, 100, 100},
        {RgbaImage::make(2, 2), good, 0, 2},
        {RgbaImage::make(2, 2), good, 2, -1},
    };
    for (const auto& c : cases) {
        RgbaImage dst = c.dst;
        EXPECT_FALSE(dst.draw_centered(c.src, 0, 0, c.w, c.h));
        EXPECT_EQ(dst, c.dst) << "drew into the destination";
    }
    RgbaImage dst = RgbaImage::make(2, 2);
    EXPECT_TRUE(dst.draw_centered(RgbaImage::make(0, 5), 0, 0, 2, 2));
}
