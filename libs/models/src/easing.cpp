#include "tarvine/models/easing.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "tarvine/core/number_format.hpp"

namespace tarvine::models {

namespace {

constexpr std::array<NamedEasing, 3> kNamed = {{
    {"snappy", "Snappy", {0.0f, 0.0f, 0.2f, 1.0f}},
    {"overshoot", "Overshoot", {0.34f, 1.56f, 0.64f, 1.0f}},
    {"anticipate", "Anticipate", {0.36f, 0.0f, 0.66f, -0.56f}},
}};

constexpr std::array<std::string_view, 6> kKindNames = {"linear",      "ease_in", "ease_out",
                                                        "ease_in_out", "hold",    "bezier"};

// f32 epsilon (2^-23).
constexpr float kEps = 1.1920929e-7f;

struct Point {
    float x;
    float y;
};

Point lerp(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// de Casteljau split of a cubic at t: writes the earlier and later halves.
void split(const std::array<Point, 4>& p, float t, std::array<Point, 4>& first,
           std::array<Point, 4>& second) {
    const Point p01 = lerp(p[0], p[1], t);
    const Point p12 = lerp(p[1], p[2], t);
    const Point p23 = lerp(p[2], p[3], t);
    const Point p012 = lerp(p01, p12, t);
    const Point p123 = lerp(p12, p23, t);
    const Point mid = lerp(p012, p123, t);
    first = {p[0], p01, p012, mid};
    second = {mid, p123, p23, p[3]};
}

}  // namespace

float bezier_solve_x(float x, float x1, float x2) {
    if (x <= 0.0f) {
        return 0.0f;
    }
    if (x >= 1.0f) {
        return 1.0f;
    }
    const float cx = 3.0f * x1;
    const float bx = 3.0f * (x2 - x1) - cx;
    const float ax = 1.0f - cx - bx;
    auto curve = [&](float s) { return ((ax * s + bx) * s + cx) * s; };
    auto slope = [&](float s) { return (3.0f * ax * s + 2.0f * bx) * s + cx; };

    float s = x;
    for (int i = 0; i < 8; ++i) {
        const float err = curve(s) - x;
        if (std::fabs(err) < 1e-7f && s >= 0.0f && s <= 1.0f) {
            return s;
        }
        const float d = slope(s);
        if (std::fabs(d) < 1e-6f) {
            break;
        }
        s -= err / d;
        if (!(s >= 0.0f && s <= 1.0f)) {
            break;
        }
    }

    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 32; ++i) {
        const float mid = (lo + hi) * 0.5f;
        const float v = curve(mid);
        if (std::fabs(v - x) < 1e-7f) {
            return mid;
        }
        if (v < x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5f;
}

float Easing::apply(float t) const {
    switch (kind) {
        case Kind::Linear: return t;
        case Kind::EaseIn: return t * t;
        case Kind::EaseOut: return (2.0f - t) * t;
        case Kind::EaseInOut: return (3.0f - 2.0f * t) * t * t;
        case Kind::Hold: return t < 1.0f ? 0.0f : 1.0f;
        case Kind::Bezier: {
            if (t <= 0.0f) {
                return 0.0f;
            }
            if (t >= 1.0f) {
                return 1.0f;
            }
            const float s = bezier_solve_x(t, points[0], points[2]);
            const float cy = 3.0f * points[1];
            const float by = 3.0f * (points[3] - points[1]) - cy;
            const float ay = 1.0f - cy - by;
            return ((ay * s + by) * s + cy) * s;
        }
    }
    return t;
}

double Easing::integral(float t) const {
    const double a = std::clamp(static_cast<double>(t), 0.0, 1.0);
    switch (kind) {
        case Kind::Linear: return a * a / 2.0;
        case Kind::EaseIn: return a * a * a / 3.0;
        case Kind::EaseOut: return a * a - a * a * a / 3.0;
        case Kind::EaseInOut: return a * a * a - a * a * a * a / 2.0;
        case Kind::Hold: return 0.0;
        case Kind::Bezier: {
            if (a == 0.0) {
                return 0.0;
            }
            const double h = a / 32.0;
            double sum = static_cast<double>(apply(static_cast<float>(a)));
            for (int i = 1; i < 32; ++i) {
                const double w = (i % 2 == 1) ? 4.0 : 2.0;
                sum += w * static_cast<double>(apply(static_cast<float>(i * h)));
            }
            return h * sum / 3.0;
        }
    }
    return 0.0;
}

std::expected<void, ModelError> Easing::validate() const {
    if (kind != Kind::Bezier) {
        return {};
    }
    for (float p : points) {
        if (!std::isfinite(p)) {
            return std::unexpected(
                ModelError::invalid_parameter("bezier easing has non-finite control point"));
        }
    }
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (!unit(points[0]) || !unit(points[2])) {
        return std::unexpected(
            ModelError::invalid_parameter("bezier easing x control points must be in 0..=1"));
    }
    return {};
}

std::expected<Easing, ModelError> Easing::subsegment(float from, float to) const {
    if (!(std::isfinite(from) && std::isfinite(to) && from >= 0.0f && from < 1.0f && from < to &&
          to >= 0.0f && to <= 1.0f)) {
        return std::unexpected(
            ModelError::invalid_parameter("easing subsegment must satisfy 0 <= from < to <= 1"));
    }
    if (from == 0.0f && to == 1.0f) {
        return *this;
    }
    if (kind == Kind::Linear || kind == Kind::Hold) {
        return *this;
    }

    Point p1{};
    Point p2{};
    switch (kind) {
        case Kind::EaseIn: p1 = {1.0f / 3.0f, 0.0f}; p2 = {2.0f / 3.0f, 1.0f / 3.0f}; break;
        case Kind::EaseOut: p1 = {1.0f / 3.0f, 2.0f / 3.0f}; p2 = {2.0f / 3.0f, 1.0f}; break;
        case Kind::EaseInOut: p1 = {1.0f / 3.0f, 0.0f}; p2 = {2.0f / 3.0f, 1.0f}; break;
        default: p1 = {points[0], points[1]}; p2 = {points[2], points[3]}; break;
    }
    const std::array<Point, 4> curve = {Point{0.0f, 0.0f}, p1, p2, Point{1.0f, 1.0f}};

    const float s0 = bezier_solve_x(from, p1.x, p2.x);
    const float s1 = bezier_solve_x(to, p1.x, p2.x);
    std::array<Point, 4> before{};
    std::array<Point, 4> later{};
    split(curve, s0, before, later);
    const float u = std::clamp((s1 - s0) / (1.0f - s0), 0.0f, 1.0f);
    std::array<Point, 4> q{};
    std::array<Point, 4> rest{};
    split(later, u, q, rest);

    const float xs = q[3].x - q[0].x;
    if (xs <= kEps) {
        return std::unexpected(ModelError::invalid_parameter("easing subsegment has no time span"));
    }
    const float ys = q[3].y - q[0].y;
    if (std::fabs(ys) <= kEps) {
        if (std::fabs(apply((from + to) * 0.5f) - q[0].y) <= kEps) {
            return Easing::linear();
        }
        return std::unexpected(ModelError::invalid_parameter(
            "easing subsegment with equal endpoints is not representable"));
    }
    return Easing::bezier(std::clamp((q[1].x - q[0].x) / xs, 0.0f, 1.0f), (q[1].y - q[0].y) / ys,
                          std::clamp((q[2].x - q[0].x) / xs, 0.0f, 1.0f), (q[2].y - q[0].y) / ys);
}

std::optional<Easing> Easing::named(std::string_view name) {
    for (const auto& n : kNamed) {
        if (n.name == name) {
            return Easing{Kind::Bezier, n.points};
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> Easing::preset_name() const {
    if (kind != Kind::Bezier) {
        return std::nullopt;
    }
    for (const auto& n : kNamed) {
        bool match = true;
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(std::fabs(points[i] - n.points[i]) < 1e-4f)) {
                match = false;
                break;
            }
        }
        if (match) {
            return n.name;
        }
    }
    return std::nullopt;
}

std::span<const NamedEasing> named_easings() { return kNamed; }

std::string_view easing_kind_name(Easing::Kind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<Easing::Kind> easing_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) {
            return static_cast<Easing::Kind>(i);
        }
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, const Easing& e) {
    os << easing_kind_name(e.kind);
    if (e.kind == Easing::Kind::Bezier) {
        os << "(" << core::format_f32(e.points[0]) << ", " << core::format_f32(e.points[1]) << ", "
           << core::format_f32(e.points[2]) << ", " << core::format_f32(e.points[3]) << ")";
    }
    return os;
}

}  // namespace tarvine::models
