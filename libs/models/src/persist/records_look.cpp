// Look and effect records of a clip, its layer styles and the transitions
// of a track.

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "read_support.hpp"
#include "tarvine/models/persist/records.hpp"

namespace tarvine::models::persist {

using namespace reading;

namespace {

// The blend modes' file names in declared order, for the error's list.
const std::array<std::string_view, kBlendModeCount>& blend_names() {
    static const auto names = [] {
        std::array<std::string_view, kBlendModeCount> n{};
        for (std::size_t i = 0; i < kBlendModeCount; ++i) {
            n[i] = file_name(static_cast<BlendMode>(i));
        }
        return n;
    }();
    return names;
}
constexpr std::array<std::string_view, 3> kStabilizeNames{"recommended", "smooth", "max_smooth"};
constexpr std::array<std::string_view, 6> kMaskKindNames{"linear", "mirror",   "circle",
                                                         "rectangle", "heart", "star"};

bool is_const(const Param<float>& p, float v) {
    const float* c = p.constant_value();
    return c != nullptr && *c == v;
}

bool is_const(const Param<Vec2>& p, Vec2 v) {
    const Vec2* c = p.constant_value();
    return c != nullptr && c->x == v.x && c->y == v.y;
}

template <class T>
void field_param(JsonWriter& w, std::string_view key, const Param<T>& p) {
    w.key(key);
    write_param(w, p);
}

void field_param_unless(JsonWriter& w, std::string_view key, const Param<float>& p, float neutral) {
    if (!is_const(p, neutral)) {
        field_param(w, key, p);
    }
}

// Animation settings are plain floats; values within one f32 epsilon of
// 1.0 below it are the neutral value.
bool near_one(float v) { return std::fabs(v - 1.0F) < std::numeric_limits<float>::epsilon(); }

}  // namespace

// ---------------------------------------------------------------- writing

void write_transform(JsonWriter& w, const AnimatedTransform& t) {
    w.begin_object();
    field_param(w, "position", t.position);
    if (!is_const(t.anchor_point, Vec2{0.5F, 0.5F})) {
        field_param(w, "anchor_point", t.anchor_point);
    }
    field_param(w, "scale", t.scale);
    field_param(w, "rotation", t.rotation);
    field_param(w, "opacity", t.opacity);
    w.end_object();
}

namespace {

template <class T>
void write_param_table(JsonWriter& w, std::string_view key,
                       const std::map<std::string, Param<T>>& table) {
    if (table.empty()) {
        return;
    }
    // std::map<std::string> already iterates in bytewise order.
    w.key(key);
    w.begin_array();
    for (const auto& [name, param] : table) {
        w.element();
        w.begin_array();
        w.element();
        w.write_string(name);
        w.element();
        write_param(w, param);
        w.end_array();
    }
    w.end_array();
}

}  // namespace

void write_effect_instance(JsonWriter& w, const EffectInstance& e) {
    w.begin_object();
    w.field_string("effect_id", e.effect_id);
    write_param_table(w, "params", e.params);
    write_param_table(w, "color_params", e.color_params);
    write_param_table(w, "vec2_params", e.vec2_params);
    w.end_object();
}

void write_chroma_key(JsonWriter& w, const ChromaKey& c) {
    w.begin_object();
    w.key("rgb");
    w.write_u8_list(c.rgb);
    field_param_unless(w, "strength", c.strength, 0.0F);
    field_param_unless(w, "shadow", c.shadow, 0.0F);
    w.end_object();
}

void write_filter(JsonWriter& w, const Filter& f) {
    w.begin_object();
    w.field_string("id", f.id);
    field_param_unless(w, "intensity", f.intensity, 0.8F);
    w.end_object();
}

void write_lut(JsonWriter& w, const Lut& l) {
    w.begin_object();
    w.field_string("path", l.path);
    field_param_unless(w, "intensity", l.intensity, 0.8F);
    w.end_object();
}

void write_color_adjustments(JsonWriter& w, const ColorAdjustments& a) {
    w.begin_object();
    field_param_unless(w, "brightness", a.brightness, 0.0F);
    field_param_unless(w, "contrast", a.contrast, 0.0F);
    field_param_unless(w, "saturation", a.saturation, 0.0F);
    field_param_unless(w, "exposure", a.exposure, 0.0F);
    field_param_unless(w, "temperature", a.temperature, 0.0F);
    field_param_unless(w, "tint", a.tint, 0.0F);
    field_param_unless(w, "hue", a.hue, 0.0F);
    field_param_unless(w, "highlights", a.highlights, 0.0F);
    field_param_unless(w, "shadows", a.shadows, 0.0F);
    field_param_unless(w, "sharpness", a.sharpness, 0.0F);
    field_param_unless(w, "vignette", a.vignette, 0.0F);
    w.end_object();
}

void write_animation_ref(JsonWriter& w, const AnimationRef& a) {
    w.begin_object();
    w.field_string("id", a.id);
    if (!near_one(a.speed)) {
        w.field_f32("speed", a.speed);
    }
    if (!near_one(a.intensity)) {
        w.field_f32("intensity", a.intensity);
    }
    if (!near_one(a.stagger)) {
        w.field_f32("stagger", a.stagger);
    }
    w.end_object();
}

void write_transition(JsonWriter& w, const Transition& t) {
    w.begin_object();
    w.field_u64("left", t.left.value);
    w.field_u64("right", t.right.value);
    w.field_string("transition_id", t.transition_id);
    w.field_i64("duration", t.duration);
    w.end_object();
}

void write_mask(JsonWriter& w, const Mask& m) {
    w.begin_object();
    w.key("kind");
    w.write_unit_variant(kMaskKindNames[static_cast<std::size_t>(m.kind)]);
    field_param_unless(w, "feather", m.feather, 0.0F);
    if (!is_const(m.center, Vec2{0.0F, 0.0F})) {
        field_param(w, "center", m.center);
    }
    if (!is_const(m.size, Vec2{1.0F, 1.0F})) {
        field_param(w, "size", m.size);
    }
    field_param_unless(w, "rotation", m.rotation, 0.0F);
    field_param_unless(w, "roundness", m.roundness, 0.0F);
    if (m.invert) {
        w.field_bool("invert", true);
    }
    w.end_object();
}

void write_motion_blur(JsonWriter& w, const MotionBlur& m) {
    w.begin_object();
    w.field_bool("enabled", m.enabled);
    w.field_f32("shutter_deg", m.shutter_deg);
    w.field_u32("samples", m.samples);
    w.end_object();
}

void write_layer_styles(JsonWriter& w, const LayerStyles& s) {
    w.begin_object();
    if (s.shadow) {
        w.key("shadow");
        w.begin_object();
        field_param(w, "rgba", s.shadow->rgba);
        field_param(w, "offset", s.shadow->offset);
        field_param(w, "blur", s.shadow->blur);
        w.end_object();
    }
    if (s.glow) {
        w.key("glow");
        w.begin_object();
        field_param(w, "rgba", s.glow->rgba);
        field_param(w, "radius", s.glow->radius);
        field_param(w, "intensity", s.glow->intensity);
        w.end_object();
    }
    if (s.outline) {
        w.key("outline");
        w.begin_object();
        field_param(w, "rgba", s.outline->rgba);
        field_param(w, "width", s.outline->width);
        w.end_object();
    }
    if (s.background) {
        w.key("background");
        w.begin_object();
        field_param(w, "rgba", s.background->rgba);
        field_param(w, "padding", s.background->padding);
        field_param(w, "radius", s.background->radius);
        w.end_object();
    }
    w.end_object();
}

// ---------------------------------------------------------------- reading

namespace {

constexpr std::array<std::string_view, 5> kTransformKeys{"position", "anchor_point", "scale",
                                                         "rotation", "opacity"};
constexpr std::array<std::string_view, 3> kMotionBlurKeys{"enabled", "shutter_deg", "samples"};
constexpr std::array<std::string_view, 4> kEffectKeys{"effect_id", "params", "color_params",
                                                      "vec2_params"};
constexpr std::array<std::string_view, 7> kMaskKeys{"kind",     "feather",   "center", "size",
                                                    "rotation", "roundness", "invert"};
constexpr std::array<std::string_view, 3> kChromaKeys{"rgb", "strength", "shadow"};
constexpr std::array<std::string_view, 2> kFilterKeys{"id", "intensity"};
constexpr std::array<std::string_view, 2> kLutKeys{"path", "intensity"};
constexpr std::array<std::string_view, 11> kAdjustKeys{
    "brightness", "contrast", "saturation", "exposure",  "temperature", "tint",
    "hue",        "highlights", "shadows",  "sharpness", "vignette"};
constexpr std::array<std::string_view, 4> kAnimationKeys{"id", "speed", "intensity", "stagger"};
constexpr std::array<std::string_view, 4> kTransitionKeys{"left", "right", "transition_id",
                                                          "duration"};
constexpr std::array<std::string_view, 4> kStylesKeys{"shadow", "glow", "outline", "background"};
constexpr std::array<std::string_view, 3> kLayerShadowKeys{"rgba", "offset", "blur"};
constexpr std::array<std::string_view, 3> kLayerGlowKeys{"rgba", "radius", "intensity"};
constexpr std::array<std::string_view, 3> kLayerBackgroundKeys{"rgba", "padding", "radius"};

// The sample counts the motion-blur edit accepts.
constexpr std::uint32_t kMinBlurSamples = 2;
constexpr std::uint32_t kMaxBlurSamples = 32;

template <class T>
Read<void> read_param_table(const JsonValue& v, std::map<std::string, Param<T>>& out) {
    std::map<std::string, Param<T>> table;
    auto ok = read_pairs(
        v, [](const JsonValue& k) { return read_string(k); },
        [&](std::string name, const JsonValue& p) -> Read<void> {
            auto param = read_param<T>(p);
            if (!param) {
                return Fail(std::move(param.error()));
            }
            table.insert_or_assign(std::move(name), std::move(*param));
            return {};
        });
    if (!ok) {
        return ok;
    }
    out = std::move(table);
    return {};
}

}  // namespace

ReadResult<AnimatedTransform> read_transform(const JsonValue& v) {
    AnimatedTransform t{};
    static const Layout shape{"AnimatedTransform", kTransformKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_param<Vec2>(f), t.position);
            case 1: return assign(read_param<Vec2>(f), t.anchor_point);
            case 2: return assign(read_param<Scale2>(f), t.scale);
            case 3: return assign(read_param<float>(f), t.rotation);
            default: return assign(read_param<float>(f), t.opacity);
        }
    });
    return finish(std::move(ok), t);
}

ReadResult<MotionBlur> read_motion_blur(const JsonValue& v) {
    MotionBlur m{};
    static const Layout shape{"MotionBlur", kMotionBlurKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_bool(f), m.enabled);
            case 1: return assign(read_f32(f), m.shutter_deg);
            default: {
                auto n = read_u32(f);
                if (!n) {
                    return Fail(std::move(n.error()));
                }
                // The renderer draws this many sub-frames per frame.
                if (*n < kMinBlurSamples || *n > kMaxBlurSamples) {
                    return custom(fmt::format("motion blur samples = {} out of range [{}, {}]", *n,
                                              kMinBlurSamples, kMaxBlurSamples));
                }
                m.samples = *n;
                return {};
            }
        }
    });
    return finish(std::move(ok), m);
}

ReadResult<EffectInstance> read_effect_instance(const JsonValue& v) {
    EffectInstance e{};
    static const Layout shape{"EffectInstance", kEffectKeys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_string(f), e.effect_id);
            case 1: return read_param_table(f, e.params);
            case 2: return read_param_table(f, e.color_params);
            default: return read_param_table(f, e.vec2_params);
        }
    });
    return finish(std::move(ok), e);
}

ReadResult<Mask> read_mask(const JsonValue& v) {
    Mask m{};
    static const Layout shape{"Mask", kMaskKeys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: {
                auto k = read_unit_enum(f, kMaskKindNames);
                if (!k) {
                    return Fail(std::move(k.error()));
                }
                m.kind = static_cast<MaskKind>(*k);
                return {};
            }
            case 1: return assign(read_param<float>(f), m.feather);
            case 2: return assign(read_param<Vec2>(f), m.center);
            case 3: return assign(read_param<Vec2>(f), m.size);
            case 4: return assign(read_param<float>(f), m.rotation);
            case 5: return assign(read_param<float>(f), m.roundness);
            default: return assign(read_bool(f), m.invert);
        }
    });
    return finish(std::move(ok), m);
}

ReadResult<ChromaKey> read_chroma_key(const JsonValue& v) {
    ChromaKey c{};
    static const Layout shape{"ChromaKey", kChromaKeys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0:
                return read_fixed<3>(f, "an array of length 3",
                                     [&](std::size_t k, const JsonValue& e) {
                                         return assign(read_u8(e), c.rgb[k]);
                                     });
            case 1: return assign(read_param<float>(f), c.strength);
            default: return assign(read_param<float>(f), c.shadow);
        }
    });
    return finish(std::move(ok), c);
}

namespace {

template <class R>
Read<R> read_intensity_record(const JsonValue& v, std::string_view name,
                              std::span<const std::string_view> keys, std::string R::*text) {
    R out{};
    const Layout shape{name, keys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (i == 0) {
            return assign(read_string(f), out.*text);
        }
        return assign(read_param<float>(f), out.intensity);
    });
    return finish(std::move(ok), out);
}

}  // namespace

ReadResult<Filter> read_filter(const JsonValue& v) {
    return read_intensity_record<Filter>(v, "Filter", kFilterKeys, &Filter::id);
}

ReadResult<Lut> read_lut(const JsonValue& v) {
    return read_intensity_record<Lut>(v, "Lut", kLutKeys, &Lut::path);
}

ReadResult<ColorAdjustments> read_color_adjustments(const JsonValue& v) {
    ColorAdjustments a{};
    std::array<Param<float>*, 11> fields{&a.brightness, &a.contrast,   &a.saturation, &a.exposure,
                                         &a.temperature, &a.tint,      &a.hue,        &a.highlights,
                                         &a.shadows,     &a.sharpness, &a.vignette};
    static const Layout shape{"ColorAdjustments", kAdjustKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        return assign(read_param<float>(f), *fields[i]);
    });
    return finish(std::move(ok), a);
}

ReadResult<AnimationRef> read_animation_ref(const JsonValue& v) {
    AnimationRef a{};
    static const Layout shape{"AnimationRef", kAnimationKeys, required_bits({0})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_string(f), a.id);
            case 1: return assign(read_f32(f), a.speed);
            case 2: return assign(read_f32(f), a.intensity);
            default: return assign(read_f32(f), a.stagger);
        }
    });
    return finish(std::move(ok), a);
}

ReadResult<Transition> read_transition(const JsonValue& v) {
    Transition t{};
    static const Layout shape{"Transition", kTransitionKeys, required_bits({0, 1, 2, 3})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        switch (i) {
            case 0: return assign(read_id<ClipId>(f), t.left);
            case 1: return assign(read_id<ClipId>(f), t.right);
            case 2: return assign(read_string(f), t.transition_id);
            default: return assign(read_i64(f), t.duration);
        }
    });
    return finish(std::move(ok), t);
}

ReadResult<LayerStyles> read_layer_styles(const JsonValue& v) {
    LayerStyles s{};
    static const Layout shape{"LayerStyles", kStylesKeys, 0};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (f.is_null()) {
            switch (i) {
                case 0: s.shadow.reset(); break;
                case 1: s.glow.reset(); break;
                case 2: s.outline.reset(); break;
                default: s.background.reset(); break;
            }
            return {};
        }
        switch (i) {
            case 0: {
                LayerShadow sh{};
                static const Layout inner{"LayerShadow", kLayerShadowKeys, required_bits({0, 1, 2})};
                auto r = read_record(f, inner, [&](std::size_t k, const JsonValue& e) -> Read<void> {
                    switch (k) {
                        case 0: return assign(read_param<Rgba>(e), sh.rgba);
                        case 1: return assign(read_param<Vec2>(e), sh.offset);
                        default: return assign(read_param<float>(e), sh.blur);
                    }
                });
                if (!r) {
                    return r;
                }
                s.shadow = std::move(sh);
                return {};
            }
            case 1: {
                LayerGlow g{};
                static const Layout inner{"LayerGlow", kLayerGlowKeys, required_bits({0, 1, 2})};
                auto r = read_record(f, inner, [&](std::size_t k, const JsonValue& e) -> Read<void> {
                    switch (k) {
                        case 0: return assign(read_param<Rgba>(e), g.rgba);
                        case 1: return assign(read_param<float>(e), g.radius);
                        default: return assign(read_param<float>(e), g.intensity);
                    }
                });
                if (!r) {
                    return r;
                }
                s.glow = std::move(g);
                return {};
            }
            case 2: return assign(read_layer_outline(f), s.outline);
            default: {
                LayerBackground b{};
                static const Layout inner{"LayerBackground", kLayerBackgroundKeys,
                                        required_bits({0, 1, 2})};
                auto r = read_record(f, inner, [&](std::size_t k, const JsonValue& e) -> Read<void> {
                    switch (k) {
                        case 0: return assign(read_param<Rgba>(e), b.rgba);
                        case 1: return assign(read_param<float>(e), b.padding);
                        default: return assign(read_param<float>(e), b.radius);
                    }
                });
                if (!r) {
                    return r;
                }
                s.background = std::move(b);
                return {};
            }
        }
    });
    return finish(std::move(ok), s);
}

ReadResult<BlendMode> read_blend_mode(const JsonValue& v) {
    auto key = split_variant(v);
    if (!key) {
        return Fail(std::move(key.error()));
    }
    const auto mode = blend_mode_from_name(key->name);
    if (!mode) {
        return Fail(unknown_variant(key->name, blend_names()));
    }
    if (key->payload != nullptr && !key->payload->is_null()) {
        return Fail(invalid_type(*key->payload, "unit"));
    }
    return *mode;
}

ReadResult<StabilizeLevel> read_stabilize_level(const JsonValue& v) {
    auto i = read_unit_enum(v, kStabilizeNames);
    if (!i) {
        return Fail(std::move(i.error()));
    }
    return static_cast<StabilizeLevel>(*i);
}

}  // namespace tarvine::models::persist
