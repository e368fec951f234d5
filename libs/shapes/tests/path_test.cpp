#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tarvine/shapes/path.hpp"

namespace tarvine::shapes {
namespace {

PathNode corner(float x, float y) { return {x, y, x, y, x, y}; }

// A 100 x 50 unit rectangle.
std::vector<PathNode> box() { return {corner(0, 0), corner(100, 0), corner(100, 50), corner(0, 50)}; }

const std::uint8_t* pixel(const core::RgbaImage& im, std::uint32_t x, std::uint32_t y) {
    return im.data.data() + (std::size_t{y} * im.width + x) * 4;
}

ShapePaint stroke_only(float width) { return {true, {255, 255, 255, 255}, width, false, {}}; }
ShapePaint fill_only(compositor::Rgba8 c) { return {false, {}, 0.0F, true, c}; }

TEST(PathRaster, SizeIsThePathPlusTheMarginOnEverySide) {
    ShapeCache cache;
    const auto nodes = box();
    const auto im = path::render_shape(cache, nodes, true, stroke_only(4.0F), 2.0F);
    // width 8 px, margin 6: 200 + 12 by 100 + 12.
    ASSERT_EQ(im.width, 212U);
    ASSERT_EQ(im.height, 112U);
    // The stroke runs along the path at 6 px from the edge; inside stays clear.
    EXPECT_EQ(pixel(im, 6, 56)[3], 255);
    EXPECT_EQ(pixel(im, 0, 56)[3], 0);
    EXPECT_EQ(pixel(im, 106, 56)[3], 0);
}

TEST(PathRaster, FillIsStraightAlphaAndOnlyForClosedPaths) {
    ShapeCache cache;
    const auto nodes = box();
    const auto closed = path::render_shape(cache, nodes, true, fill_only({64, 0, 0, 128}), 1.0F);
    ASSERT_EQ(closed.width, 104U);
    const std::uint8_t* mid = pixel(closed, 52, 27);
    EXPECT_NEAR(mid[0], 64, 1);  // not the premultiplied 32
    EXPECT_EQ(mid[3], 128);
    const auto open = path::render_shape(cache, nodes, false, fill_only({64, 0, 0, 128}), 1.0F);
    ASSERT_EQ(open.width, 104U);
    ASSERT_EQ(open.height, 54U);
    for (std::size_t i = 3; i < open.data.size(); i += 4) {
        ASSERT_EQ(open.data[i], 0);
    }
}

TEST(PathRaster, NothingToDrawGivesTheEmptyImage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<PathNode> nodes;
        ShapePaint paint;
    };
    const Case cases[] = {
        {"one node", {corner(0, 0)}, stroke_only(2)},
        {"no paint", {corner(0, 0), corner(10, 10)}, ShapePaint{}},
        {"all points equal", {corner(5, 5), corner(5, 5), corner(5, 5)}, stroke_only(2)},
        {"not finite", {corner(0, 0), corner(nan, 10)}, stroke_only(2)},
        {"beyond the rasteriser", {corner(0, 0), corner(40000, 10)}, stroke_only(2)},
    };
    for (const Case& c : cases) {
        ShapeCache cache;
        const auto im = path::render_shape(cache, c.nodes, true, c.paint, 1.0F);
        EXPECT_EQ(im.width, 0U) << c.what;
        EXPECT_TRUE(im.data.empty()) << c.what;
    }
}

TEST(PathRaster, UnusableScalesDrawAtOne) {
    ShapeCache cache;
    const auto nodes = box();
    const auto one = path::render_shape(cache, nodes, true, stroke_only(2), 1.0F);
    for (float s : {0.0F, -1.0F, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(path::render_shape(cache, nodes, true, stroke_only(2), s), one) << s;
    }
    EXPECT_EQ(cache.size(), 5U);  // keyed by the scale as passed in
}

TEST(PathRaster, HandlesMakeCurvesAndCountInTheBounds) {
    ShapeCache cache;
    std::vector<PathNode> nodes = {corner(0, 0), corner(100, 0)};
    const auto straight = path::render_shape(cache, nodes, false, stroke_only(2), 1.0F);
    EXPECT_EQ(straight.height, 6U);
    nodes[0].out_y = 40.0F;  // one handle bends the segment and widens the bounds
    const auto curved = path::render_shape(cache, nodes, false, stroke_only(2), 1.0F);
    EXPECT_EQ(curved.height, 46U);
    // The curve sags below the straight line's row at mid-width.
    EXPECT_EQ(pixel(curved, 53, 3)[3], 0);
}

TEST(PathRaster, CacheReturnsTheSameImageAndEmptiesWholeAtCapacity) {
    ShapeCache cache;
    const auto nodes = box();
    const auto first = path::render_shape(cache, nodes, true, stroke_only(1), 1.0F);
    EXPECT_EQ(path::render_shape(cache, nodes, true, stroke_only(1), 1.0F), first);
    EXPECT_EQ(cache.size(), 1U);
    // A fill colour without the fill flag is not part of the key.
    ShapePaint ignored = stroke_only(1);
    ignored.fill_color = {1, 2, 3, 4};
    (void)path::render_shape(cache, nodes, true, ignored, 1.0F);
    EXPECT_EQ(cache.size(), 1U);
    for (int i = 2; i <= 32; ++i) {
        (void)path::render_shape(cache, nodes, true, stroke_only(static_cast<float>(i)), 1.0F);
    }
    EXPECT_EQ(cache.size(), 32U);
    (void)path::render_shape(cache, nodes, true, stroke_only(33), 1.0F);
    EXPECT_EQ(cache.size(), 1U);
}

}  // namespace
}  // namespace tarvine::shapes
