#include <gtest/gtest.h>

#include "tarvine/core/errors.hpp"
#include "tarvine/core/rotation.hpp"

using namespace tarvine::core;

TEST(Errors, DisplayTexts) {
    struct Case {
        std::string got;
        std::string want;
    };
    const Case cases[] = {
        {MediaError{MediaError::Kind::Open, "x"}.message(), "failed to open source: x"},
        {MediaError{MediaError::Kind::Io, "x"}.message(), "source i/o error: x"},
        {MediaError{MediaError::Kind::Decode, "x"}.message(), "decode failed: x"},
        {MediaError{MediaError::Kind::Seek, "x"}.message(), "seek failed: x"},
        {MediaError{MediaError::Kind::Unsupported, "x"}.message(), "unsupported: x"},
        {EncodeError{EncodeError::Kind::Start, "x"}.message(), "failed to start encoder: x"},
        {EncodeError{EncodeError::Kind::Encode, "x"}.message(), "encode failed: x"},
        {EncodeError{EncodeError::Kind::Unsupported, "x"}.message(), "unsupported: x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(Rotation, FromDegrees) {
    struct Case {
        std::int32_t degrees;
        std::optional<Rotation> want;
    };
    const Case cases[] = {
        {0, Rotation::R0},      {90, Rotation::R90},    {180, Rotation::R180},
        {270, Rotation::R270},  {-90, Rotation::R270},  {360, Rotation::R0},
        {450, Rotation::R90},   {-450, Rotation::R270}, {45, std::nullopt},
        {-1, std::nullopt},     {2147483640, std::nullopt},
        {-2147483647 - 1, std::nullopt},  // -2^31 mod 360 = 232
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rotation_from_degrees(c.degrees), c.want) << c.degrees;
    }
}
