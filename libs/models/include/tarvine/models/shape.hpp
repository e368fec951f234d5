#pragma once

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvine/models/param.hpp"

namespace tarvine::models {

struct ShapePathPoint {
    Vec2 anchor;
    Vec2 handle_in;
    Vec2 handle_out;
    bool operator==(const ShapePathPoint&) const = default;
};

struct ShapePath {
    std::vector<ShapePathPoint> points;
    bool closed = false;
    bool operator==(const ShapePath&) const = default;
};

// The kinds of vector shape a shape generator draws.
namespace shape {
struct Rectangle { bool operator==(const Rectangle&) const = default; };
struct Ellipse { bool operator==(const Ellipse&) const = default; };
struct Polygon {
    std::uint32_t sides = 0;
    bool operator==(const Polygon&) const = default;
};
struct Star {
    std::uint32_t points = 0;
    Param<float> inner_ratio{0.5F};
    bool operator==(const Star&) const = default;
};
struct Line { bool operator==(const Line&) const = default; };
struct Arrow { bool operator==(const Arrow&) const = default; };
struct Heart { bool operator==(const Heart&) const = default; };
struct Path {
    ShapePath path;
    bool operator==(const Path&) const = default;
};
}  // namespace shape

using Shape = std::variant<shape::Rectangle, shape::Ellipse, shape::Polygon, shape::Star,
                           shape::Line, shape::Arrow, shape::Heart, shape::Path>;

// "Rectangle", "Ellipse", "Polygon", "Star", "Line", "Arrow", "Heart", "Path".
[[nodiscard]] std::string_view shape_name(const Shape& s);

struct ShapeStroke {
    Param<Rgba> rgba;
    Param<float> width;
    bool operator==(const ShapeStroke&) const = default;
};

}  // namespace tarvine::models
