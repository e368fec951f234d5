// Parameters, keyframes, easings and time values.

#include <array>
#include <cstdint>
#include <limits>

#include "read_support.hpp"
#include "tarvine/models/persist/records.hpp"

namespace tarvine::models::persist {

using namespace reading;

// ---------------------------------------------------------------- writing

namespace {

void write_value(JsonWriter& w, float v) { w.write_f32(v); }

void write_value(JsonWriter& w, Vec2 v) {
    const std::array<float, 2> xy{v.x, v.y};
    w.write_f32_list(xy);
}

void write_value(JsonWriter& w, Scale2 v) {
    if (v.x == v.y) {
        w.write_f32(v.x);
        return;
    }
    const std::array<float, 2> xy{v.x, v.y};
    w.write_f32_list(xy);
}

void write_value(JsonWriter& w, Rgba v) {
    const std::array<std::uint8_t, 4> c{v.r, v.g, v.b, v.a};
    w.write_u8_list(c);
}

void write_value(JsonWriter& w, const CropRect& v) {
    w.begin_object();
    w.field_f32("x", v.x);
    w.field_f32("y", v.y);
    w.field_f32("w", v.w);
    w.field_f32("h", v.h);
    w.end_object();
}

void write_tangents(JsonWriter& w, const SpatialTangents& s) {
    w.begin_object();
    const Vec2 zero{};
    if (!(s.out_t.x == zero.x && s.out_t.y == zero.y)) {
        w.key("o");
        write_value(w, s.out_t);
    }
    if (!(s.in_t.x == zero.x && s.in_t.y == zero.y)) {
        w.key("i");
        write_value(w, s.in_t);
    }
    w.end_object();
}

template <class T>
void write_keyframe(JsonWriter& w, const Keyframe<T>& k) {
    w.begin_object();
    w.field_i64("t", k.tick);
    w.key("v");
    write_value(w, k.value);
    if (k.easing.kind != Easing::Kind::Linear) {
        w.key("e");
        write_easing(w, k.easing);
    }
    if (k.tangents) {
        w.key("s");
        write_tangents(w, *k.tangents);
    }
    w.end_object();
}

}  // namespace

void write_easing(JsonWriter& w, const Easing& e) {
    if (e.kind != Easing::Kind::Bezier) {
        w.write_unit_variant(easing_kind_name(e.kind));
        return;
    }
    w.begin_variant("bezier");
    w.begin_object();
    w.key("points");
    w.write_f32_list(e.points);
    w.end_object();
    w.end_variant();
}

template <ParamValueType T>
void write_param(JsonWriter& w, const Param<T>& p) {
    if (const T* c = p.constant_value()) {
        write_value(w, *c);
        return;
    }
    w.begin_object();
    w.key("kf");
    w.begin_array();
    for (const Keyframe<T>& k : *p.keyframes()) {
        w.element();
        write_keyframe(w, k);
    }
    w.end_array();
    w.end_object();
}

template void write_param(JsonWriter&, const Param<float>&);
template void write_param(JsonWriter&, const Param<Vec2>&);
template void write_param(JsonWriter&, const Param<Scale2>&);
template void write_param(JsonWriter&, const Param<Rgba>&);
template void write_param(JsonWriter&, const Param<CropRect>&);

void write_rational(JsonWriter& w, core::Rational r) {
    w.begin_object();
    w.field_i32("num", r.num);
    w.field_i32("den", r.den);
    w.end_object();
}

void write_rational_time(JsonWriter& w, const core::RationalTime& t) {
    w.begin_object();
    w.field_i64("value", t.value);
    w.key("rate");
    write_rational(w, t.rate);
    w.end_object();
}

void write_time_range(JsonWriter& w, const core::TimeRange& r) {
    w.begin_object();
    w.key("start");
    write_rational_time(w, r.start);
    w.key("duration");
    write_rational_time(w, r.duration);
    w.end_object();
}

// ---------------------------------------------------------------- reading
//
// Inside a parameter every error ends as one text, so the tries below only
// say whether a form reads; no message is built for a form that is dropped.

namespace {

bool read_i64_quiet(const JsonValue& v, std::int64_t& out) {
    if (const auto* u = v.get_if<std::uint64_t>()) {
        if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return false;
        }
        out = static_cast<std::int64_t>(*u);
        return true;
    }
    if (const auto* i = v.get_if<std::int64_t>()) {
        out = *i;
        return true;
    }
    return false;
}

bool read_pair_quiet(const JsonValue& v, Vec2& out) {
    const auto* a = v.get_if<JsonArray>();
    return a != nullptr && a->size() == 2 && number_to_f32((*a)[0], out.x) &&
           number_to_f32((*a)[1], out.y);
}

bool read_u8_quiet(const JsonValue& v, std::uint8_t& out) {
    const auto* u = v.get_if<std::uint64_t>();
    if (u == nullptr || *u > 255) {
        return false;
    }
    out = static_cast<std::uint8_t>(*u);
    return true;
}

bool read_constant(const JsonValue& v, float& out) { return number_to_f32(v, out); }

bool read_constant(const JsonValue& v, Vec2& out) { return read_pair_quiet(v, out); }

bool read_constant(const JsonValue& v, Scale2& out) {
    float f = 0.0F;
    if (number_to_f32(v, f)) {
        out = Scale2{f, f};
        return true;
    }
    Vec2 xy;
    if (read_pair_quiet(v, xy)) {
        out = Scale2{xy.x, xy.y};
        return true;
    }
    return false;
}

bool read_constant(const JsonValue& v, Rgba& out) {
    const auto* a = v.get_if<JsonArray>();
    return a != nullptr && a->size() == 4 && read_u8_quiet((*a)[0], out.r) &&
           read_u8_quiet((*a)[1], out.g) && read_u8_quiet((*a)[2], out.b) &&
           read_u8_quiet((*a)[3], out.a);
}

bool read_constant(const JsonValue& v, CropRect& out) {
    if (const auto* o = v.get_if<JsonObject>()) {
        const JsonValue* x = o->find("x");
        const JsonValue* y = o->find("y");
        const JsonValue* w = o->find("w");
        const JsonValue* h = o->find("h");
        return x != nullptr && y != nullptr && w != nullptr && h != nullptr &&
               number_to_f32(*x, out.x) && number_to_f32(*y, out.y) &&
               number_to_f32(*w, out.w) && number_to_f32(*h, out.h);
    }
    const auto* a = v.get_if<JsonArray>();
    return a != nullptr && a->size() == 4 && number_to_f32((*a)[0], out.x) &&
           number_to_f32((*a)[1], out.y) && number_to_f32((*a)[2], out.w) &&
           number_to_f32((*a)[3], out.h);
}

constexpr std::array<std::string_view, 6> kEasingNames{"linear",  "ease_in", "ease_out",
                                                       "ease_in_out", "hold", "bezier"};

bool read_bezier_points(const JsonValue& v, std::array<float, 4>& out) {
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr || a->size() != 4) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (!number_to_f32((*a)[i], out[i])) {
            return false;
        }
    }
    return true;
}

bool read_easing_quiet(const JsonValue& v, Easing& out) {
    std::string_view name;
    const JsonValue* payload = nullptr;
    if (const auto* s = v.get_if<std::string>()) {
        name = *s;
    } else if (const auto* o = v.get_if<JsonObject>()) {
        if (o->size() != 1) {
            return false;
        }
        name = o->begin()->key;
        payload = &o->begin()->value;
    } else {
        return false;
    }
    std::size_t index = kEasingNames.size();
    for (std::size_t i = 0; i < kEasingNames.size(); ++i) {
        if (kEasingNames[i] == name) {
            index = i;
        }
    }
    if (index == kEasingNames.size()) {
        return false;
    }
    const auto kind = static_cast<Easing::Kind>(index);
    if (kind != Easing::Kind::Bezier) {
        if (payload != nullptr && !payload->is_null()) {
            return false;
        }
        out = Easing{kind, {}};
        return true;
    }
    if (payload == nullptr) {
        return false;  // the bezier variant needs its points
    }
    std::array<float, 4> points{};
    if (const auto* o = payload->get_if<JsonObject>()) {
        const JsonValue* p = o->find("points");
        if (p == nullptr || !read_bezier_points(*p, points)) {
            return false;
        }
    } else if (const auto* a = payload->get_if<JsonArray>()) {
        if (a->size() != 1 || !read_bezier_points((*a)[0], points)) {
            return false;
        }
    } else {
        return false;
    }
    out = Easing{Easing::Kind::Bezier, points};
    return true;
}

bool read_tangents_quiet(const JsonValue& v, SpatialTangents& out) {
    out = SpatialTangents{};
    if (const auto* o = v.get_if<JsonObject>()) {
        if (const JsonValue* ov = o->find("o"); ov != nullptr && !read_pair_quiet(*ov, out.out_t)) {
            return false;
        }
        if (const JsonValue* iv = o->find("i"); iv != nullptr && !read_pair_quiet(*iv, out.in_t)) {
            return false;
        }
        return true;
    }
    if (const auto* a = v.get_if<JsonArray>()) {
        if (a->size() > 2) {
            return false;
        }
        if (!a->empty() && !read_pair_quiet((*a)[0], out.out_t)) {
            return false;
        }
        return a->size() < 2 || read_pair_quiet((*a)[1], out.in_t);
    }
    return false;
}

bool read_optional_tangents(const JsonValue& v, std::optional<SpatialTangents>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    SpatialTangents s;
    if (!read_tangents_quiet(v, s)) {
        return false;
    }
    out = s;
    return true;
}

template <class T>
bool read_keyframe(const JsonValue& v, Keyframe<T>& out) {
    out = Keyframe<T>{};
    if (const auto* o = v.get_if<JsonObject>()) {
        const JsonValue* t = o->find("t");
        const JsonValue* val = o->find("v");
        if (t == nullptr || val == nullptr) {
            return false;
        }
        // Keys are taken in byte order: e, s, t, v. Any failure is the same
        // failure here, so the order does not change the outcome.
        if (const JsonValue* e = o->find("e"); e != nullptr && !read_easing_quiet(*e, out.easing)) {
            return false;
        }
        if (const JsonValue* s = o->find("s"); s != nullptr && !read_optional_tangents(*s, out.tangents)) {
            return false;
        }
        return read_i64_quiet(*t, out.tick) && read_constant(*val, out.value);
    }
    const auto* a = v.get_if<JsonArray>();
    if (a == nullptr || a->size() < 2 || a->size() > 4) {
        return false;
    }
    if (!read_i64_quiet((*a)[0], out.tick) || !read_constant((*a)[1], out.value)) {
        return false;
    }
    if (a->size() > 2 && !read_easing_quiet((*a)[2], out.easing)) {
        return false;
    }
    return a->size() < 4 || read_optional_tangents((*a)[3], out.tangents);
}

// The keyframed form. Besides the form itself, the list must be usable by
// the model: at least one keyframe, ticks strictly ascending. A file that
// breaks either would give a parameter that cannot be sampled or edited.
template <class T>
bool read_keyframed(const JsonValue& v, Param<T>& out) {
    const auto* o = v.get_if<JsonObject>();
    if (o == nullptr) {
        return false;
    }
    const JsonValue* kf = o->find("kf");
    if (kf == nullptr) {
        return false;
    }
    const auto* list = kf->get_if<JsonArray>();
    if (list == nullptr || list->empty()) {
        return false;
    }
    std::vector<Keyframe<T>> keys(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (!read_keyframe((*list)[i], keys[i])) {
            return false;
        }
        if (i > 0 && keys[i].tick <= keys[i - 1].tick) {
            return false;
        }
    }
    out = Param<T>::keyframed(std::move(keys));
    return true;
}

}  // namespace

template <ParamValueType T>
ReadResult<Param<T>> read_param(const JsonValue& v) {
    // The forms below only say whether they read; a number that no f32 can
    // hold is named here, or it would hide behind "no form matched".
    if (const JsonValue* bad = find_f32_overflow(v)) {
        return Fail(invalid_value(*bad, kFiniteF32));
    }
    Param<T> p;
    if (read_keyframed(v, p)) {
        return p;
    }
    T c{};
    if (read_constant(v, c)) {
        return Param<T>(c);
    }
    return Fail(placed(no_matching_form("a parameter (a value or {\"kf\": [keyframes]})"), v));
}

template ReadResult<Param<float>> read_param(const JsonValue&);
template ReadResult<Param<Vec2>> read_param(const JsonValue&);
template ReadResult<Param<Scale2>> read_param(const JsonValue&);
template ReadResult<Param<Rgba>> read_param(const JsonValue&);
template ReadResult<Param<CropRect>> read_param(const JsonValue&);

// ---- time values

namespace {

constexpr std::array<std::string_view, 2> kRationalKeys{"num", "den"};
constexpr std::array<std::string_view, 2> kTimeKeys{"value", "rate"};
constexpr std::array<std::string_view, 2> kRangeKeys{"start", "duration"};

}  // namespace

ReadResult<core::Rational> read_rational(const JsonValue& v) {
    core::Rational r{0, 0};
    static const Layout shape{"Rational", kRationalKeys, required_bits({0, 1})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        auto n = read_i32(f);
        if (!n) {
            return Fail(std::move(n.error()));
        }
        (i == 0 ? r.num : r.den) = *n;
        return {};
    });
    if (!ok) {
        return Fail(std::move(ok.error()));
    }
    return r;
}

ReadResult<core::Rational> read_rate(const JsonValue& v) {
    auto r = read_rational(v);
    if (r && (r->num <= 0 || r->den <= 0)) {
        // Every tick conversion divides by the rate; a zero or negative one
        // would fail far from here, or divide by zero.
        return custom("invalid rate " + std::to_string(r->num) + "/" + std::to_string(r->den) +
                      ", expected a positive numerator and denominator");
    }
    return r;
}

ReadResult<core::RationalTime> read_rational_time(const JsonValue& v) {
    core::RationalTime t{};
    static const Layout shape{"RationalTime", kTimeKeys, required_bits({0, 1})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        if (i == 0) {
            auto n = read_i64(f);
            if (!n) {
                return Fail(std::move(n.error()));
            }
            t.value = *n;
            return {};
        }
        auto r = read_rate(f);
        if (!r) {
            return Fail(std::move(r.error()));
        }
        t.rate = *r;
        return {};
    });
    if (!ok) {
        return Fail(std::move(ok.error()));
    }
    return t;
}

ReadResult<core::TimeRange> read_time_range(const JsonValue& v) {
    core::TimeRange r{};
    static const Layout shape{"TimeRange", kRangeKeys, required_bits({0, 1})};
    auto ok = read_record(v, shape, [&](std::size_t i, const JsonValue& f) -> Read<void> {
        auto t = read_rational_time(f);
        if (!t) {
            return Fail(std::move(t.error()));
        }
        (i == 0 ? r.start : r.duration) = *t;
        return {};
    });
    if (!ok) {
        return Fail(std::move(ok.error()));
    }
    return r;
}

}  // namespace tarvine::models::persist
