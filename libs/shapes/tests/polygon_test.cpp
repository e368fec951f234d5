#include <gtest/gtest.h>

#include "tarvine/shapes/polygon.hpp"

namespace tarvine::shapes {
namespace {

TEST(PolygonParams, IsAStarWithInnerVerticesOnEdgeMidpoints) {
    struct Case {
        std::uint32_t sides;
        std::uint32_t points;
        float inner;
    };
    for (const Case& c : {Case{0, 3, 0.5F}, Case{1, 3, 0.5F}, Case{2, 3, 0.5F}, Case{3, 3, 0.5F},
                          Case{6, 6, 0.8660254F}}) {
        const auto s = polygon_params(c.sides, 7.0F);
        EXPECT_EQ(s.kind, compositor::SdfKind::Star);
        EXPECT_EQ(s.points, c.points) << c.sides;
        EXPECT_NEAR(s.inner, c.inner, 1e-6) << c.sides;
        EXPECT_EQ(s.radius, 7.0F);
    }
}

}  // namespace
}  // namespace tarvine::shapes
