// Text styles and their stroke, background and shadow records.

#include <array>

#include "read_support.hpp"
#include "tarvine/models/persist/records.hpp"

namespace tarvine::models::persist {

using namespace reading;

namespace {

constexpr std::array<std::string_view, 3> kAlignHNames{"Left", "Center", "Right"};
constexpr std::array<std::string_view, 3> kAlignVNames{"Top", "Middle", "Bottom"};
constexpr std::array<std::string_view, 4> kCaseNames{"Normal", "Upper", "Lower", "Title"};

constexpr std::array<std::string_view, 16> kStyleKeys{
    "font",           "size",    "bold",    "italic", "underline", "case",
    "fill",           "letter_spacing", "line_spacing", "align_h", "align_v", "wrap",
    "stroke",         "background", "shadow", "effect_preset"};

constexpr std::array<std::string_view, 2> kStrokeKeys{"rgba", "width"};
constexpr std::array<std::string_view, 2> kBackgroundKeys{"rgba", "radius"};
constexpr std::array<std::string_view, 3> kShadowKeys{"rgba", "blur", "distance"};

void write_null_or(JsonWriter& w, bool present, auto&& write) {
    if (present) {
        write();
    } else {
        w.write_null();
    }
}

template <class E, std::size_t N>
Read<void> read_enum_into(const JsonValue& v, const std::array<std::string_view, N>& names, E& out) {
    auto i = read_unit_enum(v, names);
    if (!i) {
        return Fail(std::move(i.error()));
    }
    out = static_cast<E>(*i);
    return {};
}

// {rgba, p1[, p2]}: the stroke, background and shadow records (and the
// shape stroke and layer outline of the same shape) all start with a colour
// parameter followed by number parameters, every key required.
template <class R>
Read<R> read_colour_record(const JsonValue& v, std::string_view name,
                           std::span<const std::string_view> keys,
                           std::array<Param<float> R::*, 2> numbers) {
    R out{};
    const Layout shape{name, keys, all_required(keys.size())};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (i == 0) {
            return assign(read_param<Rgba>(f), out.rgba);
        }
        return assign(read_param<float>(f), out.*numbers[i - 1]);
    });
    return finish(std::move(ok), out);
}

}  // namespace

void write_text_style(JsonWriter& w, const TextStyle& s) {
    w.begin_object();
    w.field_string("font", s.font);
    w.key("size");
    write_param(w, s.size);
    w.field_bool("bold", s.bold);
    w.field_bool("italic", s.italic);
    w.field_bool("underline", s.underline);
    w.key("case");
    w.write_unit_variant(kCaseNames[static_cast<std::size_t>(s.case_)]);
    w.key("fill");
    write_param(w, s.fill);
    w.key("letter_spacing");
    write_param(w, s.letter_spacing);
    w.key("line_spacing");
    write_param(w, s.line_spacing);
    w.key("align_h");
    w.write_unit_variant(kAlignHNames[static_cast<std::size_t>(s.align_h)]);
    w.key("align_v");
    w.write_unit_variant(kAlignVNames[static_cast<std::size_t>(s.align_v)]);
    w.field_bool("wrap", s.wrap);
    w.key("stroke");
    write_null_or(w, s.stroke.has_value(), [&] {
        w.begin_object();
        w.key("rgba");
        write_param(w, s.stroke->rgba);
        w.key("width");
        write_param(w, s.stroke->width);
        w.end_object();
    });
    w.key("background");
    write_null_or(w, s.background.has_value(), [&] {
        w.begin_object();
        w.key("rgba");
        write_param(w, s.background->rgba);
        w.key("radius");
        write_param(w, s.background->radius);
        w.end_object();
    });
    w.key("shadow");
    write_null_or(w, s.shadow.has_value(), [&] {
        w.begin_object();
        w.key("rgba");
        write_param(w, s.shadow->rgba);
        w.key("blur");
        write_param(w, s.shadow->blur);
        w.key("distance");
        write_param(w, s.shadow->distance);
        w.end_object();
    });
    if (s.effect_preset) {
        w.field_string("effect_preset", *s.effect_preset);
    }
    w.end_object();
}

namespace {

template <class R>
Read<void> read_optional_colour_record(const JsonValue& f, std::optional<R>& out,
                                       std::string_view name,
                                       std::span<const std::string_view> keys,
                                       std::array<Param<float> R::*, 2> numbers) {
    if (f.is_null()) {
        out.reset();
        return {};
    }
    return assign(read_colour_record<R>(f, name, keys, numbers), out);
}

}  // namespace

ReadResult<TextStyle> read_text_style(const JsonValue& v) {
    TextStyle s{};
    static const Layout shape{"TextStyle", kStyleKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_string(f), s.font);
            case 1: return assign(read_param<float>(f), s.size);
            case 2: return assign(read_bool(f), s.bold);
            case 3: return assign(read_bool(f), s.italic);
            case 4: return assign(read_bool(f), s.underline);
            case 5: return read_enum_into(f, kCaseNames, s.case_);
            case 6: return assign(read_param<Rgba>(f), s.fill);
            case 7: return assign(read_param<float>(f), s.letter_spacing);
            case 8: return assign(read_param<float>(f), s.line_spacing);
            case 9: return read_enum_into(f, kAlignHNames, s.align_h);
            case 10: return read_enum_into(f, kAlignVNames, s.align_v);
            case 11: return assign(read_bool(f), s.wrap);
            case 12:
                return read_optional_colour_record<TextStroke>(
                    f, s.stroke, "TextStroke", kStrokeKeys,
                    {&TextStroke::width, &TextStroke::width});
            case 13:
                return read_optional_colour_record<TextBackground>(
                    f, s.background, "TextBackground", kBackgroundKeys,
                    {&TextBackground::radius, &TextBackground::radius});
            case 14:
                return read_optional_colour_record<TextShadow>(
                    f, s.shadow, "TextShadow", kShadowKeys,
                    {&TextShadow::blur, &TextShadow::distance});
            default: return assign(read_optional_string(f), s.effect_preset);
        }
    });
    return finish(std::move(ok), s);
}

// Shared with the shape stroke and the layer outline, whose keys and rules
// are the text stroke's.
namespace reading {

Read<ShapeStroke> read_shape_stroke(const JsonValue& v) {
    return read_colour_record<ShapeStroke>(v, "ShapeStroke", kStrokeKeys,
                                           {&ShapeStroke::width, &ShapeStroke::width});
}

Read<LayerOutline> read_layer_outline(const JsonValue& v) {
    return read_colour_record<LayerOutline>(v, "LayerOutline", kStrokeKeys,
                                            {&LayerOutline::width, &LayerOutline::width});
}

}  // namespace reading

}  // namespace tarvine::models::persist
