#include "tarvine/encoder/yuv.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using tarvine::encoder::yuv::rgba_to_nv12;

std::vector<std::uint8_t> flat(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), px.begin(), px.end());
    return out;
}

TEST(RgbaToNv12, FlatColoursInBothMatrices) {
    struct Case {
        std::array<std::uint8_t, 4> rgba;
        bool bt709;
        int y, u, v;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, true, 16, 128, 128},     {{0, 0, 0, 255}, false, 16, 128, 128},
        {{255, 255, 255, 255}, true, 235, 128, 128}, {{255, 255, 255, 255}, false, 235, 128, 128},
        {{255, 0, 0, 255}, true, 63, 102, 240},   {{255, 0, 0, 255}, false, 82, 90, 240},
        {{0, 0, 255, 255}, true, 32, 241, 118},   {{0, 0, 255, 255}, false, 41, 240, 110},
        {{255, 255, 0, 255}, true, 219, 15, 138}, {{255, 255, 0, 255}, false, 210, 16, 146},
        // Alpha is ignored: transparent red converts like opaque red.
        {{255, 0, 0, 0}, true, 63, 102, 240},
    };
    for (const auto& c : cases) {
        const auto nv12 = rgba_to_nv12(flat(4, 2, c.rgba), 4, 2, 16, c.bt709);
        ASSERT_EQ(nv12.size(), 12U);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(nv12[i], c.y) << int(c.rgba[0]) << " " << c.bt709;
        for (int i = 8; i < 12; i += 2) {
            EXPECT_EQ(nv12[i], c.u) << int(c.rgba[0]) << "," << int(c.rgba[2]) << " " << c.bt709;
            EXPECT_EQ(nv12[i + 1], c.v) << int(c.rgba[0]) << "," << int(c.rgba[2]) << " " << c.bt709;
        }
    }
}

TEST(RgbaToNv12, ChromaIsTheColourOfTheBlockMean) {
    // Reds 0, 0, 0, 3 average to 0 (3 >> 2), so the block is black's chroma.
    std::vector<std::uint8_t> px = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 3, 0, 0, 255};
    const auto nv12 = rgba_to_nv12(px, 2, 2, 8, true);
    ASSERT_EQ(nv12.size(), 6U);
    EXPECT_EQ(nv12[4], 128);
    EXPECT_EQ(nv12[5], 128);
}

TEST(RgbaToNv12, SizesStridesAndRefusedBuffers) {
    // An odd last row and column are dropped.
    EXPECT_EQ(rgba_to_nv12(flat(3, 3, {9, 9, 9, 255}), 3, 3, 12, true).size(), 6U);
    EXPECT_TRUE(rgba_to_nv12(flat(1, 8, {9, 9, 9, 255}), 1, 8, 4, true).empty());
    EXPECT_TRUE(rgba_to_nv12(flat(8, 1, {9, 9, 9, 255}), 8, 1, 32, true).empty());
    // Rows shorter than the picture, or too few of them, are never read.
    EXPECT_TRUE(rgba_to_nv12(flat(4, 2, {9, 9, 9, 255}), 4, 2, 12, true).empty());
    const auto two_rows = flat(4, 2, {9, 9, 9, 255});
    EXPECT_TRUE(rgba_to_nv12(std::span(two_rows).first(31), 4, 2, 16, true).empty());

    // Padding between rows is skipped: white padding leaves black black.
    std::vector<std::uint8_t> padded;
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 2; ++x) padded.insert(padded.end(), {0, 0, 0, 255});
        padded.insert(padded.end(), 8, 255);
    }
    const auto nv12 = rgba_to_nv12(padded, 2, 2, 16, true);
    EXPECT_EQ(nv12, (std::vector<std::uint8_t>{16, 16, 16, 16, 128, 128}));
}

}  // namespace
