#include <gtest/gtest.h>

#include <string>

#include "tarvine/models/blend_mode.hpp"

using namespace tarvine::models;

TEST(BlendMode, NamesRoundTripInOrder) {
    const char* files[] = {"normal",      "darken",  "multiply",  "color_burn", "lighten",
                           "screen",      "color_dodge", "add",   "overlay",    "soft_light",
                           "hard_light",  "difference",  "exclusion"};
    for (std::size_t i = 0; i < kBlendModeCount; ++i) {
        const auto m = static_cast<BlendMode>(i);
        EXPECT_EQ(file_name(m), files[i]);
        // A copy, so the match is by bytes and not by pointer.
        EXPECT_EQ(blend_mode_from_name(std::string(files[i])), m) << files[i];
    }
    EXPECT_EQ(blend_mode_from_name("color_dodge"), BlendMode::ColorDodge);
    EXPECT_EQ(static_cast<int>(BlendMode::ColorDodge), 6);
    EXPECT_EQ(display_name(BlendMode::ColorBurn), "Color Burn");
    EXPECT_EQ(display_name(BlendMode::SoftLight), "Soft Light");
    EXPECT_EQ(display_name(BlendMode::Normal), "Normal");
    EXPECT_EQ(BlendMode{}, BlendMode::Normal);
}

TEST(BlendMode, FromNameIsExact) {
    for (const char* name : {"", "Color Dodge", "colour_dodge", "normal ", " normal", "Normal",
                             "NORMAL", "norma", "Color Burn"}) {
        EXPECT_EQ(blend_mode_from_name(name), std::nullopt) << "'" << name << "'";
    }
    EXPECT_EQ(blend_mode_from_name(std::string_view("add\0", 4)), std::nullopt);
}
