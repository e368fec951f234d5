#include "tarvine/shapes/path.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include <cairo.h>

namespace tarvine::shapes {
namespace {

// The key is the exact bit pattern of everything that changes the raster,
// so -0 and 0 or two NaNs with different payloads are different shapes.
using Key = std::vector<std::uint32_t>;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint32_t bits(compositor::Rgba8 c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8U | std::uint32_t{c.b} << 16U | std::uint32_t{c.a} << 24U;
}

Key make_key(std::span<const PathNode> nodes, bool closed, const ShapePaint& paint, float scale) {
    Key k;
    k.reserve(nodes.size() * 6 + 8);
    k.push_back(static_cast<std::uint32_t>(nodes.size()));
    for (const PathNode& n : nodes) {
        for (float f : {n.x, n.y, n.in_x, n.in_y, n.out_x, n.out_y}) {
            k.push_back(bits(f));
        }
    }
    k.push_back(closed ? 1U : 0U);
    k.push_back(paint.fill ? 1U : 0U);
    if (paint.fill) {
        k.push_back(bits(paint.fill_color));
    }
    k.push_back(paint.stroke ? 1U : 0U);
    if (paint.stroke) {
        k.push_back(bits(paint.stroke_color));
        k.push_back(bits(paint.stroke_width));
    }
    k.push_back(bits(scale));
    return k;
}

// Seeded per map so that crafted paths cannot pile into one bucket.
struct KeyHash {
    std::uint64_t seed = 0;
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = seed;
        for (std::uint32_t w : k) {
            h ^= w;
            h *= 0x9E3779B97F4A7C15ULL;
            h ^= h >> 29U;
        }
        h ^= h >> 32U;
        return static_cast<std::size_t>(h);
    }
};

std::uint64_t next_seed() {
    thread_local std::uint64_t base = [] {
        std::random_device rd;
        return (std::uint64_t{rd()} << 32U) | rd();
    }();
    return ++base;
}

struct Pt {
    double x;
    double y;
};

struct Segment {
    bool curve;
    Pt c1;
    Pt c2;
    Pt to;
};

core::RgbaImage rasterise(std::span<const PathNode> nodes, bool closed, const ShapePaint& paint, float scale) {
    const double s = std::isfinite(scale) && scale > 0.0F ? scale : 1.0;
    if (nodes.size() < 2 || (!paint.fill && !paint.stroke)) {
        return {};
    }
    const auto anchor = [&](const PathNode& n) { return Pt{n.x * s, n.y * s}; };
    const auto segment = [&](const PathNode& p, const PathNode& n) {
        const bool straight = p.out_x == p.x && p.out_y == p.y && n.in_x == n.x && n.in_y == n.y;
        return Segment{!straight, {p.out_x * s, p.out_y * s}, {n.in_x * s, n.in_y * s}, anchor(n)};
    };
    const Pt start = anchor(nodes[0]);
    std::vector<Segment> segments;
    segments.reserve(nodes.size());
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        segments.push_back(segment(nodes[i - 1], nodes[i]));
    }
    if (closed) {
        segments.push_back(segment(nodes.back(), nodes.front()));
    }

    // Bounds over every point the path uses, control points included.
    double left = start.x;
    double right = start.x;
    double top = start.y;
    double bottom = start.y;
    bool finite = std::isfinite(start.x) && std::isfinite(start.y);
    const auto include = [&](Pt p) {
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    };
    for (const Segment& seg : segments) {
        if (seg.curve) {
            include(seg.c1);
            include(seg.c2);
        }
        include(seg.to);
    }
    if (!finite || (right == left && bottom == top)) {
        return {};
    }

    const double w = paint.stroke && s * paint.stroke_width > 0.0 ? s * paint.stroke_width : 0.0;
    const double m = w / 2.0 + 2.0;
    const auto side = [](double v) {
        const double c = std::max(std::ceil(v), 1.0);
        return c >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
                   ? std::numeric_limits<std::uint32_t>::max()
                   : static_cast<std::uint32_t>(c);
    };
    const std::uint32_t width = side(2.0 * m + right - left);
    const std::uint32_t height = side(2.0 * m + bottom - top);
    constexpr std::uint32_t kCairoMax = 32767;
    if (width > kCairoMax || height > kCairoMax) {
        return {};
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, (width - (right - left)) / 2.0 - left, (height - (bottom - top)) / 2.0 - top);
    cairo_move_to(cr, start.x, start.y);
    for (const Segment& seg : segments) {
        if (seg.curve) {
            cairo_curve_to(cr, seg.c1.x, seg.c1.y, seg.c2.x, seg.c2.y, seg.to.x, seg.to.y);
        } else {
            cairo_line_to(cr, seg.to.x, seg.to.y);
        }
    }
    if (closed) {
        cairo_close_path(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const auto source = [&](compositor::Rgba8 c) {
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    };
    if (paint.fill && closed) {
        source(paint.fill_color);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill_preserve(cr);
    }
    if (w > 0.0) {
        source(paint.stroke_color);
        cairo_set_line_width(cr, w);
        cairo_set_miter_limit(cr, 4.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (!ok) {
        cairo_surface_destroy(surface);
        return {};
    }

    // Cairo's ARGB32 is premultiplied, one native-endian word a pixel.
    core::RgbaImage image = core::RgbaImage::make(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* out = image.data.data() + std::size_t{y} * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t px = row[x];
            const std::uint32_t a = px >> 24U;
            const std::uint32_t c[3] = {(px >> 16U) & 0xFFU, (px >> 8U) & 0xFFU, px & 0xFFU};
            for (int i = 0; i < 3; ++i) {
                out[x * 4 + i] = a == 255   ? static_cast<std::uint8_t>(c[i])
                                 : a == 0   ? 0
                                            : static_cast<std::uint8_t>(std::min<std::uint32_t>(
                                                (c[i] * 255U * 2U + a) / (2U * a), 255U));
            }
            out[x * 4 + 3] = static_cast<std::uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

struct ShapeCache::Map {
    std::unordered_map<Key, core::RgbaImage, KeyHash> entries;
};

ShapeCache::ShapeCache() : map(std::make_unique<Map>()) {
    map->entries = std::unordered_map<Key, core::RgbaImage, KeyHash>(0, KeyHash{next_seed()});
}
ShapeCache::~ShapeCache() = default;
ShapeCache::ShapeCache(ShapeCache&&) noexcept = default;
ShapeCache& ShapeCache::operator=(ShapeCache&&) noexcept = default;

std::size_t ShapeCache::size() const { return map->entries.size(); }

namespace path {

core::RgbaImage render_shape(ShapeCache& cache, std::span<const PathNode> nodes, bool closed,
                             const ShapePaint& paint, float scale) {
    Key key = make_key(nodes, closed, paint, scale);
    auto& entries = cache.map->entries;
    if (const auto it = entries.find(key); it != entries.end()) {
        return it->second;
    }
    core::RgbaImage image = rasterise(nodes, closed, paint, scale);
    if (entries.size() >= ShapeCache::kCapacity) {
        entries.clear();
    }
    entries.emplace(std::move(key), image);
    return image;
}

}  // namespace path
}  // namespace tarvine::shapes
