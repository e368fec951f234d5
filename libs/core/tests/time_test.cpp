#include <gtest/gtest.h>

#include <limits>

#include "tarvine/core/time.hpp"

using tarvine::core::Rational;
using tarvine::core::RationalTime;
using tarvine::core::TimeError;
using tarvine::core::TimeRange;

namespace {
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
}  // namespace

TEST(Rational, ReducedDividesValidRatesOnly) {
    struct Case {
        Rational in;
        Rational out;
    };
    const Case cases[] = {
        {{60, 2}, {30, 1}},         {{30000, 1001}, {30000, 1001}}, {{48000, 1600}, {30, 1}},
        {{0, 1}, {0, 1}},           {{-30, 1}, {-30, 1}},           {{30, 0}, {30, 0}},
        {{2147483647, 1}, {2147483647, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rational::reduced(c.in), c.out) << c.in;
    }
}

TEST(Rational, EqualityComparesFieldsNotValues) {
    EXPECT_NE((Rational{30, 1}), (Rational{60, 2}));
    EXPECT_EQ((Rational{30, 1}).debug_string(), "Rational { num: 30, den: 1 }");
}

TEST(RationalTime, RescaleRoundsHalfAwayFromZero) {
    struct Case {
        std::int64_t value;
        Rational from;
        Rational to;
        std::int64_t want;
    };
    const Case cases[] = {
        {10, {30, 1}, {25, 1}, 8},
        {3, {2, 1}, {1, 1}, 2},
        {-3, {2, 1}, {1, 1}, -2},
        {1000, {30, 1}, {30000, 1001}, 999},
        {1001, {30000, 1001}, {30, 1}, 1002},
        {48, {24, 1}, {30, 1}, 60},
        {1, {3, 1}, {1, 1}, 0},
        {-1, {3, 1}, {1, 1}, 0},
        {0, {30, 1}, {25, 1}, 0},
        // Equal rates return the value untouched, even the extremes.
        {kMax, {30, 1}, {30, 1}, kMax},
        {kMin, {30, 1}, {30, 1}, kMin},
        // Field-wise different but equal in value still converts exactly.
        {7, {30, 1}, {60, 2}, 7},
        // Invalid rates on either side give 0.
        {100, {0, 1}, {30, 1}, 0},
        {100, {30, 1}, {30, 0}, 0},
        {100, {-30, 1}, {30, 1}, 0},
        {100, {30, 1}, {30, -1}, 0},
        // Results beyond i64 saturate rather than wrap.
        {kMax, {1, 1}, {1000, 1}, kMax},
        {kMin, {1, 1}, {1000, 1}, kMin},
        {kMax / 2 + 1, {1, 1}, {2, 1}, kMax},
        {kMin / 2, {1, 1}, {2, 1}, kMin},
        // The extremes of the 128-bit product.
        {kMin, {1, 2147483647}, {2147483647, 1}, kMin},
        {kMin, {2147483647, 1}, {1, 2147483647}, -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RationalTime::rescale(c.value, c.from, c.to), c.want)
            << c.value << " " << c.from << " -> " << c.to;
    }
}

TEST(TimeRange, End) {
    const Rational r30{30, 1};
    const Rational r25{25, 1};
    EXPECT_EQ((TimeRange{{5, r30}, {10, r30}}.end()), (RationalTime{15, r30}));

    auto mismatch = TimeRange{{5, r30}, {10, r25}}.end();
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error(), (TimeError{TimeError::RateMismatch{r25, r30}}));
    EXPECT_EQ(mismatch.error().message(),
              "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 30, den: 1 }");

    auto overflow = TimeRange{{kMax, r30}, {1, r30}}.end();
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error().message(), "time arithmetic overflow");

    auto underflow = TimeRange{{kMin, r30}, {-1, r30}}.end();
    ASSERT_FALSE(underflow);
    EXPECT_EQ(underflow.error(), (TimeError{TimeError::Overflow{}}));
}
