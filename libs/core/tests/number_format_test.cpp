#include <gtest/gtest.h>

#include <limits>

#include "tarvine/core/number_format.hpp"

using tarvine::core::format_f32;

TEST(NumberFormat, ShortestF32WithoutExponent) {
    struct Case {
        float v;
        const char* want;
    };
    const Case cases[] = {
        {720.0f, "720"},
        {0.25f, "0.25"},
        {-1.0f, "-1"},
        {1.1920929e-7f, "0.00000011920929"},
        {0.05f, "0.05"},
        {100.0f, "100"},
        {0.01f, "0.01"},
        {0.1f, "0.1"},
        {1.25f, "1.25"},
        {4096.0f, "4096"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1e10f, "10000000000"},
        {3.4028235e38f, "340282350000000000000000000000000000000"},
        {123.456f, "123.456"},
        {1e-45f, "0.000000000000000000000000000000000000000000001"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_f32(c.v), c.want);
    }
}
