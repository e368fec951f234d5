#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvine/models/easing.hpp"

using namespace tarvine::models;

TEST(Easing, ApplyFormulas) {
    struct Case {
        Easing e;
        float t;
        float want;
    };
    const Case cases[] = {
        {Easing::linear(), 0.3f, 0.3f},       {Easing::ease_in(), 0.5f, 0.25f},
        {Easing::ease_out(), 0.5f, 0.75f},    {Easing::ease_in_out(), 0.5f, 0.5f},
        {Easing::ease_in_out(), 0.25f, 0.15625f},
        {Easing::hold(), 0.999f, 0.0f},       {Easing::hold(), 1.0f, 1.0f},
        // Polynomials are not clamped outside the segment.
        {Easing::ease_in(), 2.0f, 4.0f},      {Easing::linear(), -1.0f, -1.0f},
        // Bezier clamps, and the linear bezier is the identity.
        {Easing::bezier(0.2f, 0.3f, 0.7f, 0.9f), -0.5f, 0.0f},
        {Easing::bezier(0.2f, 0.3f, 0.7f, 0.9f), 1.5f, 1.0f},
        {Easing::bezier(1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3), 0.4f, 0.4f},
        // Polynomial curves written as beziers agree with their formulas.
        {Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, 1.0f / 3), 0.5f, 0.25f},
        {Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, 1.0f), 0.25f, 0.15625f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.e.apply(c.t), c.want, 2e-6f) << c.e << " at " << c.t;
    }
}

TEST(Easing, NamedCurvesLeaveTheKeyframeRange) {
    const Easing snappy = *Easing::named("snappy");
    const Easing overshoot = *Easing::named("overshoot");
    const Easing anticipate = *Easing::named("anticipate");
    EXPECT_GT(snappy.apply(0.5f), 0.8f);
    EXPECT_LT(anticipate.apply(0.3f), 0.0f);
    EXPECT_LT(anticipate.apply(0.6f), 0.0f);
    EXPECT_GT(anticipate.apply(0.7f), 0.0f);
    EXPECT_GT(overshoot.apply(0.7f), 1.0f);
    EXPECT_LT(overshoot.apply(0.2f), 1.0f);
}

TEST(Easing, SolverIsMonotoneAndExact) {
    const float x1 = 0.42f;
    const float x2 = 0.58f;
    float prev = 0.0f;
    for (int i = 1; i < 100; ++i) {
        const float x = static_cast<float>(i) / 100.0f;
        const float s = bezier_solve_x(x, x1, x2);
        const float cx = 3 * x1;
        const float bx = 3 * (x2 - x1) - cx;
        const float ax = 1 - cx - bx;
        EXPECT_NEAR(((ax * s + bx) * s + cx) * s, x, 1e-6f);
        EXPECT_GE(s, prev);
        prev = s;
    }
    // Flat slope at the ends takes the bisection path.
    EXPECT_NEAR(bezier_solve_x(0.001f, 1.0f, 0.0f), 0.0f, 0.2f);
    EXPECT_EQ(bezier_solve_x(-1.0f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(bezier_solve_x(2.0f, 0.5f, 0.5f), 1.0f);
}

TEST(Easing, Integral) {
    struct Case {
        Easing e;
        float t;
        double want;
    };
    const Case cases[] = {
        {Easing::linear(), 1.0f, 0.5},       {Easing::ease_in(), 1.0f, 1.0 / 3},
        {Easing::ease_out(), 1.0f, 2.0 / 3}, {Easing::ease_in_out(), 1.0f, 0.5},
        {Easing::hold(), 1.0f, 0.0},         {Easing::linear(), 0.5f, 0.125},
        {Easing::ease_in(), 0.5f, 0.125 / 3}, {Easing::linear(), 2.0f, 0.5},
        {Easing::linear(), -1.0f, 0.0},
        {Easing::bezier(0.3f, 0.1f, 0.6f, 0.9f), 0.0f, 0.0},
        // The identity bezier integrates like linear.
        {Easing::bezier(1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3), 1.0f, 0.5},
        {Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, 1.0f / 3), 1.0f, 1.0 / 3},
        {Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, 1.0f / 3), 0.5f, 0.125 / 3},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.e.integral(c.t), c.want, 1e-6) << c.e << " to " << c.t;
    }
}

TEST(Easing, Subsegment) {
    auto ease_in_first_half = Easing::ease_in().subsegment(0.0f, 0.5f);
    ASSERT_TRUE(ease_in_first_half);
    EXPECT_EQ(ease_in_first_half->kind, Easing::Kind::Bezier);
    const std::array<float, 4> want = {1.0f / 3, 0.0f, 2.0f / 3, 1.0f / 3};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(ease_in_first_half->points[i], want[i], 1e-5f) << i;
    }

    // A cut piece reproduces the original curve over its span.
    const Easing curves[] = {Easing::ease_out(), Easing::ease_in_out(),
                             Easing::bezier(0.25f, 0.1f, 0.25f, 1.0f)};
    for (const Easing& e : curves) {
        const float from = 0.2f;
        const float to = 0.7f;
        auto piece = e.subsegment(from, to);
        ASSERT_TRUE(piece) << e;
        const float y0 = e.apply(from);
        const float y1 = e.apply(to);
        for (float u : {0.1f, 0.5f, 0.9f}) {
            const float expect = (e.apply(from + (to - from) * u) - y0) / (y1 - y0);
            EXPECT_NEAR(piece->apply(u), expect, 2e-3f) << e << " u=" << u;
        }
    }

    EXPECT_EQ(Easing::linear().subsegment(0.2f, 0.4f).value(), Easing::linear());
    EXPECT_EQ(Easing::hold().subsegment(0.2f, 0.4f).value(), Easing::hold());
    EXPECT_EQ(Easing::ease_in().subsegment(0.0f, 1.0f).value(), Easing::ease_in());
}

TEST(Easing, SubsegmentRefusals) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Easing e;
        float from;
        float to;
        const char* want;
    };
    const char* bad = "invalid parameter: easing subsegment must satisfy 0 <= from < to <= 1";
    const Case cases[] = {
        {Easing::ease_in(), 0.5f, 0.5f, bad},
        {Easing::ease_in(), -0.1f, 0.5f, bad},
        {Easing::ease_in(), 0.5f, 1.5f, bad},
        {Easing::ease_in(), 1.0f, 1.0f, bad},
        {Easing::ease_in(), nan, 0.5f, bad},
        {Easing::ease_in(), 0.1f, nan, bad},
        {Easing::ease_in(), 0.25f, std::nextafter(0.25f, 1.0f), "invalid parameter: easing subsegment has no time span"},
    };
    for (const auto& c : cases) {
        auto r = c.e.subsegment(c.from, c.to);
        ASSERT_FALSE(r) << c.e << " " << c.from << ".." << c.to;
        EXPECT_EQ(r.error().message(), c.want);
    }
}

// Across the top of a hump both ends sit at one height while the middle does
// not: no renormalised bezier reproduces that.
TEST(Easing, SubsegmentOverAHumpIsNotRepresentable) {
    const Easing hump = Easing::bezier(0.3f, 3.0f, 0.7f, 3.0f);
    float peak = 0.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.0005f) {
        if (hump.apply(t) > hump.apply(peak)) {
            peak = t;
        }
    }
    const float from = peak - 0.02f;
    // Bisect for the point right of the peak at the same height as `from`.
    float lo = peak;
    float hi = 1.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (hump.apply(mid) > hump.apply(from) ? lo : hi) = mid;
    }
    auto r = hump.subsegment(from, lo);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              "invalid parameter: easing subsegment with equal endpoints is not representable");

    // Flat ends with a flat middle read as linear.
    EXPECT_EQ(Easing::bezier(0.0f, 0.0f, 1.0f, 0.0f).subsegment(0.0f, 0.00001f).value(),
              Easing::linear());
}

TEST(Easing, ValidateAndNames) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Easing e;
        const char* want;  // nullptr when valid
    };
    const Case cases[] = {
        {Easing::hold(), nullptr},
        {Easing::bezier(0.0f, -5.0f, 1.0f, 7.0f), nullptr},
        {Easing::bezier(0.0f, inf, 1.0f, 0.0f), "invalid parameter: bezier easing has non-finite control point"},
        {Easing::bezier(1.5f, inf, 1.0f, 0.0f), "invalid parameter: bezier easing has non-finite control point"},
        {Easing::bezier(1.5f, 0.0f, 1.0f, 0.0f), "invalid parameter: bezier easing x control points must be in 0..=1"},
        {Easing::bezier(0.5f, 0.0f, -0.01f, 0.0f), "invalid parameter: bezier easing x control points must be in 0..=1"},
    };
    for (const auto& c : cases) {
        auto r = c.e.validate();
        if (c.want == nullptr) {
            EXPECT_TRUE(r) << c.e;
        } else {
            ASSERT_FALSE(r) << c.e;
            EXPECT_EQ(r.error().message(), c.want);
        }
    }

    EXPECT_EQ(Easing::named("overshoot"), Easing::bezier(0.34f, 1.56f, 0.64f, 1.0f));
    EXPECT_FALSE(Easing::named("Snappy"));
    EXPECT_EQ(Easing::bezier(0.00005f, 0.0f, 0.2f, 1.0f).preset_name(), "snappy");
    EXPECT_FALSE(Easing::bezier(0.0002f, 0.0f, 0.2f, 1.0f).preset_name());
    EXPECT_FALSE(Easing::ease_in().preset_name());
    EXPECT_EQ(easing_kind_name(Easing::Kind::EaseInOut), "ease_in_out");
    EXPECT_EQ(easing_kind_from_name("bezier"), Easing::Kind::Bezier);
    EXPECT_FALSE(easing_kind_from_name("Bezier"));
}
