#include <gtest/gtest.h>

#include "library_helpers/first_frame.hpp"

namespace lh = tarvine::desktop::library_helpers;

namespace {

lh::DecodedFrame solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g) {
    lh::DecodedFrame f{.rgba = {}, .width = w, .height = h, .delay_ms = 100};
    for (std::uint32_t i = 0; i < w * h; ++i) f.rgba.insert(f.rgba.end(), {r, g, 0, 255});
    return f;
}

TEST(FirstFrame, TakesTheFirstFramesPixels) {
    auto decode = [](const std::filesystem::path&) -> std::expected<std::vector<lh::DecodedFrame>, std::string> {
        auto first = solid(3, 2, 255, 0);
        first.rgba[(1 * 3 + 2) * 4 + 1] = 200;  // pixel (2, 1)
        return std::vector{first, solid(3, 2, 0, 255)};
    };
    const auto img = lh::first_frame_image("anim.gif", decode);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), QSize(3, 2));
    EXPECT_EQ(img->pixelColor(0, 0), QColor(255, 0, 0, 255));
    EXPECT_EQ(img->pixelColor(2, 1), QColor(255, 200, 0, 255));
}

TEST(FirstFrame, NoImageWhenDecodingGivesNothingUsable) {
    using Result = std::expected<std::vector<lh::DecodedFrame>, std::string>;
    const std::vector<std::pair<const char*, Result>> cases = {
        {"decoder error", std::unexpected(std::string("truncated GIF"))},
        {"no frames", std::vector<lh::DecodedFrame>{}},
        {"pixels shorter than the size", std::vector{lh::DecodedFrame{.rgba = {1, 2, 3}, .width = 2, .height = 2}}},
    };
    for (const auto& [name, result] : cases) {
        EXPECT_FALSE(lh::first_frame_image("x.gif", [&](const std::filesystem::path&) { return result; })) << name;
    }
    EXPECT_FALSE(lh::first_frame_image("x.gif", lh::AnimatedDecoder{}));
}

}  // namespace
