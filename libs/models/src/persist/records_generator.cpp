// A clip's content: the media range or the generator with its shapes.

#include <array>

#include <fmt/format.h>

#include "read_support.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/persist/records.hpp"

namespace tarvine::models::persist {

using namespace reading;

namespace {

constexpr std::array<std::string_view, 2> kSourceNames{"Media", "Generated"};
constexpr std::array<std::string_view, 8> kGeneratorNames{
    "Text", "SolidColor", "Shape", "Sticker", "Lottie", "Effect", "Filter", "Adjustment"};
constexpr std::array<std::string_view, 8> kShapeNames{
    "Rectangle", "Ellipse", "Polygon", "Star", "Line", "Arrow", "Heart", "Path"};

constexpr std::array<std::string_view, 2> kMediaKeys{"media", "source"};
constexpr std::array<std::string_view, 2> kTextKeys{"content", "style"};
constexpr std::array<std::string_view, 1> kSolidKeys{"rgba"};
constexpr std::array<std::string_view, 6> kShapeGenKeys{"shape",  "rgba",          "width",
                                                        "height", "corner_radius", "stroke"};
constexpr std::array<std::string_view, 1> kStickerKeys{"asset"};
constexpr std::array<std::string_view, 3> kLottieKeys{"path", "width", "height"};
constexpr std::array<std::string_view, 1> kPolygonKeys{"sides"};
constexpr std::array<std::string_view, 2> kStarKeys{"points", "inner_ratio"};
constexpr std::array<std::string_view, 2> kPathKeys{"points", "closed"};
constexpr std::array<std::string_view, 3> kPointKeys{"anchor", "handle_in", "handle_out"};

// The counts the shape edits accept; the renderer loops over them.
constexpr std::uint32_t kMinCorners = 3;
constexpr std::uint32_t kMaxCorners = 20;
// The shape edits refuse a Lottie of size zero; a size past the largest
// texture the renderer can make is refused too, since the size of the
// pixel buffer follows from it.
constexpr std::uint32_t kMaxLottieSide = 16384;

// Record layouts are built once; reading a clip uses several.
const Layout& polygon_layout() {
    static const Layout layout{"Polygon", kPolygonKeys, 1};
    return layout;
}

const Layout& star_layout() {
    static const Layout layout{"Star", kStarKeys, required_bits({0})};
    return layout;
}

const Layout& text_layout() {
    static const Layout layout{"Text", kTextKeys, required_bits({0})};
    return layout;
}

const Layout& solid_color_layout() {
    static const Layout layout{"SolidColor", kSolidKeys, 1};
    return layout;
}

const Layout& shape_generator_layout() {
    static const Layout layout{"Shape", kShapeGenKeys, required_bits({0})};
    return layout;
}

const Layout& sticker_layout() {
    static const Layout layout{"Sticker", kStickerKeys, 0};
    return layout;
}

const Layout& lottie_layout() {
    static const Layout layout{"Lottie", kLottieKeys, required_bits({0, 1, 2})};
    return layout;
}

const Layout& media_layout() {
    static const Layout layout{"Media", kMediaKeys, required_bits({0, 1})};
    return layout;
}

void write_point(JsonWriter& w, Vec2 v) {
    const std::array<float, 2> xy{v.x, v.y};
    w.write_f32_list(xy);
}

void write_shape_stroke(JsonWriter& w, const ShapeStroke& s) {
    w.begin_object();
    w.key("rgba");
    write_param(w, s.rgba);
    w.key("width");
    write_param(w, s.width);
    w.end_object();
}

void write_generator(JsonWriter& w, const Generator& g) {
    std::visit(
        overloaded{
            [&](const generator::Text& t) {
                w.begin_variant("Text");
                w.begin_object();
                w.field_string("content", t.content);
                w.key("style");
                write_text_style(w, t.style);
                w.end_object();
                w.end_variant();
            },
            [&](const generator::SolidColor& s) {
                w.begin_variant("SolidColor");
                w.begin_object();
                w.key("rgba");
                const std::array<std::uint8_t, 4> c{s.rgba.r, s.rgba.g, s.rgba.b, s.rgba.a};
                w.write_u8_list(c);
                w.end_object();
                w.end_variant();
            },
            [&](const generator::Shape& s) {
                w.begin_variant("Shape");
                w.begin_object();
                w.key("shape");
                write_shape(w, s.shape);
                w.key("rgba");
                write_param(w, s.rgba);
                w.key("width");
                write_param(w, s.width);
                w.key("height");
                write_param(w, s.height);
                if (const float* c = s.corner_radius.constant_value(); c == nullptr || *c != 0.0F) {
                    w.key("corner_radius");
                    write_param(w, s.corner_radius);
                }
                if (s.stroke) {
                    w.key("stroke");
                    write_shape_stroke(w, *s.stroke);
                }
                w.end_object();
                w.end_variant();
            },
            [&](const generator::Sticker& s) {
                w.begin_variant("Sticker");
                w.begin_object();
                w.field_string("asset", s.asset);
                w.end_object();
                w.end_variant();
            },
            [&](const generator::Lottie& l) {
                w.begin_variant("Lottie");
                w.begin_object();
                w.field_string("path", l.path);
                w.field_u32("width", l.width);
                w.field_u32("height", l.height);
                w.end_object();
                w.end_variant();
            },
            [&](const generator::Effect&) { w.write_unit_variant("Effect"); },
            [&](const generator::Filter&) { w.write_unit_variant("Filter"); },
            [&](const generator::Adjustment&) { w.write_unit_variant("Adjustment"); },
        },
        g.value);
}

}  // namespace

void write_shape(JsonWriter& w, const Shape& s) {
    std::visit(overloaded{
                   [&](const shape::Polygon& p) {
                       w.begin_variant("Polygon");
                       w.begin_object();
                       w.field_u32("sides", p.sides);
                       w.end_object();
                       w.end_variant();
                   },
                   [&](const shape::Star& p) {
                       w.begin_variant("Star");
                       w.begin_object();
                       w.field_u32("points", p.points);
                       w.key("inner_ratio");
                       write_param(w, p.inner_ratio);
                       w.end_object();
                       w.end_variant();
                   },
                   [&](const shape::Path& p) {
                       w.begin_variant("Path");
                       w.begin_object();
                       w.key("points");
                       w.begin_array();
                       for (const ShapePathPoint& pt : p.path.points) {
                           w.element();
                           w.begin_object();
                           w.key("anchor");
                           write_point(w, pt.anchor);
                           w.key("handle_in");
                           write_point(w, pt.handle_in);
                           w.key("handle_out");
                           write_point(w, pt.handle_out);
                           w.end_object();
                       }
                       w.end_array();
                       w.field_bool("closed", p.path.closed);
                       w.end_object();
                       w.end_variant();
                   },
                   [&](const auto&) { w.write_unit_variant(shape_name(s)); },
               },
               s);
}

void write_clip_source(JsonWriter& w, const ClipSource& s) {
    std::visit(overloaded{
                   [&](const clip_source::Media& m) {
                       w.begin_variant("Media");
                       w.begin_object();
                       w.field_u64("media", m.media.value);
                       w.key("source");
                       write_time_range(w, m.source);
                       w.end_object();
                       w.end_variant();
                   },
                   [&](const Generator& g) {
                       w.begin_variant("Generated");
                       write_generator(w, g);
                       w.end_variant();
                   },
               },
               s);
}

// ---------------------------------------------------------------- reading

namespace {

Read<std::uint32_t> read_corner_count(const JsonValue& v, std::string_view what) {
    auto n = read_u32(v);
    if (n && (*n < kMinCorners || *n > kMaxCorners)) {
        return custom(fmt::format("{} must be in {}..={}", what, kMinCorners, kMaxCorners));
    }
    return n;
}

Read<std::uint32_t> read_lottie_side(const JsonValue& v) {
    auto n = read_u32(v);
    if (n && *n == 0) {
        return custom("lottie intrinsic size must be non-zero");
    }
    if (n && *n > kMaxLottieSide) {
        return custom(fmt::format("lottie intrinsic size must be at most {}", kMaxLottieSide));
    }
    return n;
}

Read<Vec2> read_point(const JsonValue& v) {
    Vec2 p;
    auto ok = read_fixed<2>(v, "an array of length 2", [&](std::size_t i, const JsonValue& e) {
        return assign(read_f32(e), i == 0 ? p.x : p.y);
    });
    return finish(std::move(ok), p);
}

Read<ShapePathPoint> read_path_point(const JsonValue& v) {
    ShapePathPoint p;
    static const Layout shape{"ShapePathPoint", kPointKeys, required_bits({0, 1, 2})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_point(f), p.anchor);
            case 1: return assign(read_point(f), p.handle_in);
            default: return assign(read_point(f), p.handle_out);
        }
    });
    return finish(std::move(ok), p);
}

Read<ShapePath> read_shape_path(const JsonValue& v) {
    ShapePath p;
    static const Layout shape{"ShapePath", kPathKeys, required_bits({0, 1})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (i == 1) {
            return assign(read_bool(f), p.closed);
        }
        return assign(read_list(f, read_path_point), p.points);
    });
    return finish(std::move(ok), p);
}

}  // namespace

ReadResult<Shape> read_shape(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) {
        auto i = variant_index(*s, kShapeNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        switch (*i) {
            case 0: return Shape{shape::Rectangle{}};
            case 1: return Shape{shape::Ellipse{}};
            case 2:
            case 3: return Fail(invalid_type_text("a variant name without fields", "an object of the variant's fields"));
            case 4: return Shape{shape::Line{}};
            case 5: return Shape{shape::Arrow{}};
            case 6: return Shape{shape::Heart{}};
            default: return Fail(invalid_type_text("a variant name without fields", "the variant's value"));
        }
    }
    if (const auto* o = v.get_if<JsonObject>()) {
        if (o->size() != 1) {
            return Fail(invalid_value_text("map", "map with a single key"));
        }
        const JsonMember& m = *o->begin();
        auto i = variant_index(m.key, kShapeNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        switch (*i) {
            case 2: {
                if (m.value.get_if<JsonObject>() == nullptr) {
                    return Fail(invalid_type(m.value, "an object of the variant's fields"));
                }
                shape::Polygon p;
                auto ok = read_record(m.value, polygon_layout(),
                                      [&](std::size_t, const JsonValue& f) {
                                          return assign(read_corner_count(f, "polygon sides"),
                                                        p.sides);
                                      });
                if (!ok) {
                    return Fail(std::move(ok.error()));
                }
                return Shape{p};
            }
            case 3: {
                if (m.value.get_if<JsonObject>() == nullptr) {
                    return Fail(invalid_type(m.value, "an object of the variant's fields"));
                }
                shape::Star p;
                auto ok = read_record(
                    m.value, star_layout(),
                    [&](std::size_t k, const JsonValue& f) -> Read<void> {
                        if (k == 0) {
                            return assign(read_corner_count(f, "star points"), p.points);
                        }
                        return assign(read_param<float>(f), p.inner_ratio);
                    });
                if (!ok) {
                    return Fail(std::move(ok.error()));
                }
                return Shape{std::move(p)};
            }
            case 7: {
                auto path = read_shape_path(m.value);
                if (!path) {
                    return Fail(std::move(path.error()));
                }
                return Shape{shape::Path{std::move(*path)}};
            }
            default:
                if (!m.value.is_null()) {
                    return Fail(invalid_type(m.value, "unit"));
                }
                switch (*i) {
                    case 0: return Shape{shape::Rectangle{}};
                    case 1: return Shape{shape::Ellipse{}};
                    case 4: return Shape{shape::Line{}};
                    case 5: return Shape{shape::Arrow{}};
                    default: return Shape{shape::Heart{}};
                }
        }
    }
    return Fail(invalid_type(v, "string or map"));
}

namespace {

Read<Generator> read_generator_payload(std::size_t variant, const JsonValue& v) {
    switch (variant) {
        case 0: {
            generator::Text t;
            auto ok = read_record(v, text_layout(),
                                  [&](std::size_t i, const JsonValue& f) -> Read<void> {
                                      if (i == 0) {
                                          return assign(read_string(f), t.content);
                                      }
                                      return assign(read_text_style(f), t.style);
                                  });
            if (!ok) {
                return Fail(std::move(ok.error()));
            }
            return Generator{std::move(t)};
        }
        case 1: {
            generator::SolidColor s;
            auto ok = read_record(
                v, solid_color_layout(), [&](std::size_t, const JsonValue& f) {
                    std::array<std::uint8_t, 4> c{};
                    auto r = read_fixed<4>(f, "an array of length 4",
                                           [&](std::size_t k, const JsonValue& e) {
                                               return assign(read_u8(e), c[k]);
                                           });
                    s.rgba = Rgba{c[0], c[1], c[2], c[3]};
                    return r;
                });
            if (!ok) {
                return Fail(std::move(ok.error()));
            }
            return Generator{s};
        }
        case 2: {
            generator::Shape s;
            auto ok = read_record(
                v, shape_generator_layout(),
                [&](std::size_t i, const JsonValue& f) -> Read<void> {
                    switch (i) {
                        case 0: return assign(read_shape(f), s.shape);
                        case 1: return assign(read_param<Rgba>(f), s.rgba);
                        case 2: return assign(read_param<float>(f), s.width);
                        case 3: return assign(read_param<float>(f), s.height);
                        case 4: return assign(read_param<float>(f), s.corner_radius);
                        default:
                            if (f.is_null()) {
                                s.stroke.reset();
                                return {};
                            }
                            return assign(read_shape_stroke(f), s.stroke);
                    }
                });
            if (!ok) {
                return Fail(std::move(ok.error()));
            }
            return Generator{std::move(s)};
        }
        case 3: {
            generator::Sticker s;
            auto ok = read_record(v, sticker_layout(),
                                  [&](std::size_t, const JsonValue& f) {
                                      return assign(read_string(f), s.asset);
                                  });
            if (!ok) {
                return Fail(std::move(ok.error()));
            }
            return Generator{std::move(s)};
        }
        default: {
            generator::Lottie l;
            auto ok = read_record(v, lottie_layout(),
                                  [&](std::size_t i, const JsonValue& f) -> Read<void> {
                                      switch (i) {
                                          case 0: return assign(read_string(f), l.path);
                                          case 1: return assign(read_lottie_side(f), l.width);
                                          default: return assign(read_lottie_side(f), l.height);
                                      }
                                  });
            if (!ok) {
                return Fail(std::move(ok.error()));
            }
            return Generator{std::move(l)};
        }
    }
}

Generator unit_generator(std::size_t variant) {
    switch (variant) {
        case 5: return generator::Effect{};
        case 6: return generator::Filter{};
        default: return generator::Adjustment{};
    }
}

}  // namespace

ReadResult<Generator> read_generator(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) {
        auto i = variant_index(*s, kGeneratorNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        if (*i >= 5) {
            return unit_generator(*i);
        }
        if (*i == 3) {
            return Generator{generator::Sticker{}};
        }
        return Fail(unknown_variant(*s, kGeneratorNames));
    }
    if (const auto* o = v.get_if<JsonObject>()) {
        if (o->empty()) {
            return Fail(invalid_type_text("map", "enum"));
        }
        const JsonMember& m = *o->begin();
        auto i = variant_index(m.key, kGeneratorNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        Read<Generator> g = [&]() -> Read<Generator> {
            if (*i >= 5) {
                if (!m.value.is_null()) {
                    return Fail(invalid_type(m.value, "unit"));
                }
                return unit_generator(*i);
            }
            if (m.value.get_if<JsonObject>() == nullptr) {
                return Fail(invalid_type(m.value, "an object of the " + std::string(m.key) + " fields"));
            }
            return read_generator_payload(*i, m.value);
        }();
        if (g && o->size() > 1) {
            return Fail(invalid_length(o->size(), "fewer elements in map"));
        }
        return g;
    }
    return Fail(invalid_type(v, "a Generator variant (bare string or single-key map)"));
}

ReadResult<ClipSource> read_clip_source(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) {
        auto i = variant_index(*s, kSourceNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        return Fail(invalid_type_text("a variant name without fields", *i == 0 ? "an object of the variant's fields" : "the variant's value"));
    }
    if (const auto* o = v.get_if<JsonObject>()) {
        if (o->size() != 1) {
            return Fail(invalid_value_text("map", "map with a single key"));
        }
        const JsonMember& m = *o->begin();
        auto i = variant_index(m.key, kSourceNames);
        if (!i) {
            return Fail(std::move(i.error()));
        }
        if (*i == 1) {
            auto g = read_generator(m.value);
            if (!g) {
                return Fail(std::move(g.error()));
            }
            return ClipSource{std::move(*g)};
        }
        if (m.value.get_if<JsonObject>() == nullptr) {
            return Fail(invalid_type(m.value, "an object of the variant's fields"));
        }
        clip_source::Media media;
        auto ok = read_record(m.value, media_layout(),
                              [&](std::size_t k, const JsonValue& f) -> Read<void> {
                                  if (k == 0) {
                                      return assign(read_id<MediaId>(f), media.media);
                                  }
                                  return assign(read_time_range(f), media.source);
                              });
        if (!ok) {
            return Fail(std::move(ok.error()));
        }
        return ClipSource{media};
    }
    return Fail(invalid_type(v, "string or map"));
}

}  // namespace tarvine::models::persist
