#include "tarvine/models/param.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tarvine/core/number_format.hpp"

namespace tarvine::models {

namespace {

using core::format_f32;
using model_error::InvalidParameter;
using model_error::TimeOverflow;

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

// ---- per-type arithmetic -------------------------------------------------

float lerp_value(float a, float b, float e) { return a + (b - a) * e; }
Scale2 lerp_value(Scale2 a, Scale2 b, float e) {
    return {lerp_value(a.x, b.x, e), lerp_value(a.y, b.y, e)};
}
Vec2 lerp_value(Vec2 a, Vec2 b, float e) {
    return {lerp_value(a.x, b.x, e), lerp_value(a.y, b.y, e)};
}
CropRect lerp_value(const CropRect& a, const CropRect& b, float e) {
    return {lerp_value(a.x, b.x, e), lerp_value(a.y, b.y, e), lerp_value(a.w, b.w, e),
            lerp_value(a.h, b.h, e)};
}
Rgba lerp_value(Rgba a, Rgba b, float e) { return Rgba::lerp(a, b, e); }

bool all_finite(float v) { return std::isfinite(v); }
bool all_finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool all_finite(Scale2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

template <class T>
T interpolate(const Keyframe<T>& l, const Keyframe<T>& r, float e) {
    if constexpr (std::is_same_v<T, Vec2>) {
        return vec2_curve_lerp(l, r, e);
    } else {
        return lerp_value(l.value, r.value, e);
    }
}

// r.tick - l.tick for r.tick > l.tick: exact in u64 even when the signed
// difference would overflow.
double tick_span(std::int64_t l, std::int64_t r) {
    return static_cast<double>(static_cast<std::uint64_t>(r) - static_cast<std::uint64_t>(l));
}

template <class T>
auto find_tick(std::vector<Keyframe<T>>& k, std::int64_t tick) {
    return std::lower_bound(k.begin(), k.end(), tick,
                            [](const Keyframe<T>& kf, std::int64_t t) { return kf.tick < t; });
}

std::expected<void, ModelError> check_tangents(const SpatialTangents& t) {
    for (const float c : {t.out_t.x, t.out_t.y, t.in_t.x, t.in_t.y}) {
        if (!std::isfinite(c) || std::fabs(c) > 4.0F) {
            return invalid(fmt::format("spatial tangent component {} must be finite and within ±4.0",
                                       format_f32(c)));
        }
    }
    return {};
}

// ---- easing presets ------------------------------------------------------

struct PresetRow {
    float fraction;
    float factor;
    Easing easing;
};

constexpr std::array<PresetRow, 8> kBounceOut = {{
    {0.0F, 0.0F, Easing::ease_in()},
    {0.3636F, 1.0F, Easing::ease_out()},
    {0.5454F, 0.75F, Easing::ease_in()},
    {0.7272F, 1.0F, Easing::ease_out()},
    {0.8181F, 0.9375F, Easing::ease_in()},
    {0.909F, 1.0F, Easing::ease_out()},
    {0.9545F, 0.984375F, Easing::ease_in()},
    {1.0F, 1.0F, Easing::linear()},
}};
constexpr std::array<PresetRow, 6> kElasticOut = {{
    {0.0F, 0.0F, Easing::ease_in_out()},
    {0.3F, 1.25F, Easing::ease_in_out()},
    {0.55F, 0.875F, Easing::ease_in_out()},
    {0.75F, 1.0625F, Easing::ease_in_out()},
    {0.9F, 0.96875F, Easing::ease_in_out()},
    {1.0F, 1.0F, Easing::linear()},
}};
constexpr std::array<PresetRow, 3> kBackOut = {{
    {0.0F, 0.0F, Easing::ease_out()},
    {0.6F, 1.1F, Easing::ease_in_out()},
    {1.0F, 1.0F, Easing::linear()},
}};

std::span<const PresetRow> preset_rows(EasingPreset p) {
    switch (p) {
        case EasingPreset::BounceOut: return kBounceOut;
        case EasingPreset::ElasticOut: return kElasticOut;
        case EasingPreset::BackOut: return kBackOut;
    }
    return {};
}

constexpr std::array<std::string_view, 3> kPresetNames = {"bounce_out", "elastic_out",
                                                          "back_out"};

}  // namespace

std::string_view easing_preset_name(EasingPreset p) {
    return kPresetNames[static_cast<std::size_t>(p)];
}

std::optional<EasingPreset> easing_preset_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPresetNames.size(); ++i) {
        if (kPresetNames[i] == name) {
            return static_cast<EasingPreset>(i);
        }
    }
    return std::nullopt;
}

std::optional<EasingPreset> easing_preset_from_index(std::uint32_t index) {
    if (index >= kPresetNames.size()) {
        return std::nullopt;
    }
    return static_cast<EasingPreset>(index);
}

// ---- colour ----------------------------------------------------------------

Rgba Rgba::lerp(Rgba a, Rgba b, float e) noexcept {
    auto channel = [e](std::uint8_t from, std::uint8_t to) -> std::uint8_t {
        const float v = (static_cast<float>(to) - static_cast<float>(from)) * e +
                        static_cast<float>(from);
        // NaN and everything that rounds to 0 or below; the f64 sum is exact,
        // so truncation rounds halves away from zero.
        if (!(v >= 0.5F)) {
            return 0;
        }
        if (v >= 255.0F) {
            return 255;
        }
        return static_cast<std::uint8_t>(static_cast<double>(v) + 0.5);
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// ---- the 2-D path ----------------------------------------------------------

Vec2 vec2_curve_lerp(const Keyframe<Vec2>& l, const Keyframe<Vec2>& r, float e) noexcept {
    const Vec2 o = l.tangents ? l.tangents->out_t : Vec2{};
    const Vec2 i = r.tangents ? r.tangents->in_t : Vec2{};
    if (o.x == 0.0F && o.y == 0.0F && i.x == 0.0F && i.y == 0.0F) {
        return lerp_value(l.value, r.value, e);
    }
    const Vec2 p0 = l.value;
    const Vec2 p1{l.value.x + o.x, l.value.y + o.y};
    const Vec2 p2{r.value.x + i.x, r.value.y + i.y};
    const Vec2 p3 = r.value;
    auto bezier = [&](float s) {
        const float u = 1.0F - s;
        const float b0 = u * u * u;
        const float b1 = 3.0F * u * u * s;
        const float b2 = 3.0F * u * s * s;
        const float b3 = s * s * s;
        return Vec2{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x,
                    b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y};
    };

    // Arc-length table over 16 chords so that easing shapes progress along
    // the path's length rather than its parameter. Points first, then the
    // chord lengths: independent work the compiler can pipeline.
    constexpr int kChords = 16;
    std::array<float, kChords + 1> px{};
    std::array<float, kChords + 1> py{};
    for (int j = 0; j <= kChords; ++j) {
        const Vec2 p = bezier(static_cast<float>(j) / kChords);
        px[j] = p.x;
        py[j] = p.y;
    }
    std::array<float, kChords + 1> chord{};
    for (int j = 1; j <= kChords; ++j) {
        const float dx = px[j] - px[j - 1];
        const float dy = py[j] - py[j - 1];
        chord[j] = __builtin_sqrtf(dx * dx + dy * dy);
    }
    std::array<float, kChords + 1> arc{};
    for (int j = 1; j <= kChords; ++j) {
        arc[j] = arc[j - 1] + chord[j];
    }

    const float c = std::isnan(e) ? 0.0F : std::clamp(e, 0.0F, 1.0F);
    float s = c;
    if (arc[kChords] > std::numeric_limits<float>::epsilon()) {
        const float target = c * arc[kChords];
        int j = kChords;
        if (target <= 0.0F) {
            j = 1;
        } else {
            for (int k = 1; k <= kChords; ++k) {
                if (target <= arc[k]) {
                    j = k;
                    break;
                }
            }
        }
        const float d = arc[j] - arc[j - 1];
        const float f = d > 0.0F ? (target - arc[j - 1]) / d : 0.0F;
        s = static_cast<float>(j - 1) / kChords + f / kChords;
    }
    return bezier(s);
}

// ---- Param -----------------------------------------------------------------

template <ParamValueType T>
T Param<T>::value_at(double x) const noexcept {
    if (const auto* c = std::get_if<Constant>(&repr)) {
        return c->value;
    }
    const auto& k = std::get<Keyframed>(repr).keyframes;
    if (k.empty()) {
        return T{};
    }
    if (std::isnan(x) || x <= static_cast<double>(k.front().tick)) {
        return k.front().value;
    }
    if (x >= static_cast<double>(k.back().tick)) {
        return k.back().value;
    }
    // Branch-free search for the last keyframe at or before x: sample times
    // arrive in no predictable order across parameters.
    const Keyframe<T>* base = k.data();
    std::size_t n = k.size();
    while (n > 1) {
        const std::size_t half = n / 2;
        base = x >= static_cast<double>(base[half].tick) ? base + half : base;
        n -= half;
    }
    const auto& l = base[0];
    const auto& r = base[1];
    const double t = (x - static_cast<double>(l.tick)) / tick_span(l.tick, r.tick);
    const float e = l.easing.apply(static_cast<float>(t));
    return interpolate(l, r, e);
}

template <ParamValueType T>
void Param<T>::upsert_keyframe(std::int64_t tick, T value, Easing easing) {
    auto* list = keyframes();
    if (list == nullptr) {
        repr = Keyframed{{Keyframe<T>{tick, value, easing, std::nullopt}}};
        return;
    }
    auto it = find_tick(*list, tick);
    if (it != list->end() && it->tick == tick) {
        it->value = value;
        it->easing = easing;
        return;
    }
    list->insert(it, Keyframe<T>{tick, value, easing, std::nullopt});
}

template <ParamValueType T>
bool Param<T>::remove_keyframe(std::int64_t tick) {
    auto* list = keyframes();
    if (list == nullptr || list->empty()) {
        return false;
    }
    auto it = find_tick(*list, tick);
    if (it == list->end() || it->tick != tick) {
        return false;
    }
    if (list->size() == 1) {
        const T last = it->value;
        repr = Constant{last};
        return true;
    }
    list->erase(it);
    return true;
}

template <ParamValueType T>
std::expected<void, ModelError> Param<T>::set_tangents(std::int64_t tick,
                                                       std::optional<SpatialTangents> tangents) {
    auto* list = keyframes();
    if (list == nullptr) {
        return invalid(fmt::format("no keyframe at {} to set tangents", tick));
    }
    auto it = find_tick(*list, tick);
    if (it == list->end() || it->tick != tick) {
        return invalid(fmt::format("no keyframe at {} to set tangents", tick));
    }
    if (tangents) {
        if (auto ok = check_tangents(*tangents); !ok) {
            return ok;
        }
    }
    it->tangents = tangents;
    return {};
}

template <ParamValueType T>
void Param<T>::move_keyframe(std::int64_t from, std::int64_t to, T value) {
    Easing easing = Easing::linear();
    if (auto* list = keyframes()) {
        auto it = find_tick(*list, from);
        if (it != list->end() && it->tick == from) {
            easing = it->easing;
        }
    }
    if (from != to) {
        remove_keyframe(from);
    }
    upsert_keyframe(to, value, easing);
}

template <ParamValueType T>
std::expected<void, ModelError> Param<T>::shift_ticks(std::int64_t delta) {
    auto* list = keyframes();
    if (list == nullptr) {
        return {};
    }
    for (const auto& kf : *list) {
        std::int64_t out = 0;
        if (__builtin_add_overflow(kf.tick, delta, &out)) {
            return std::unexpected(ModelError(TimeOverflow{}));
        }
    }
    for (auto& kf : *list) {
        kf.tick += delta;
    }
    return {};
}

template <ParamValueType T>
std::expected<void, ModelError> Param<T>::validate() const {
    const auto* list = keyframes();
    if (list == nullptr) {
        return {};
    }
    if (list->empty()) {
        return invalid("keyframed param with no keyframes");
    }
    for (std::size_t j = 0; j + 1 < list->size(); ++j) {
        if ((*list)[j].tick >= (*list)[j + 1].tick) {
            return invalid("keyframes must be strictly sorted by tick");
        }
    }
    for (const auto& kf : *list) {
        if (auto ok = kf.easing.validate(); !ok) {
            return ok;
        }
        if (kf.tangents) {
            if (auto ok = check_tangents(*kf.tangents); !ok) {
                return ok;
            }
        }
    }
    return {};
}

template <PresetValueType T>
std::vector<Keyframe<T>> expand_easing_preset(const Keyframe<T>& k0, const Keyframe<T>& k1,
                                              EasingPreset preset) {
    __extension__ typedef __int128 Wide;
    const Wide first = k0.tick;
    const Wide last = k1.tick;
    const Wide span = last - first;
    if (span <= 7) {
        return {k0, k1};
    }
    const auto rows = preset_rows(preset);
    const std::size_t n = rows.size();
    std::array<Wide, 8> ticks{};
    const double span_f = static_cast<double>(span);
    for (std::size_t j = 0; j < n; ++j) {
        ticks[j] = first + static_cast<Wide>(
                               std::round(static_cast<double>(rows[j].fraction) * span_f));
    }
    ticks[0] = first;
    ticks[n - 1] = last;
    auto forward_pass = [&] {
        for (std::size_t j = 1; j < n; ++j) {
            if (ticks[j] <= ticks[j - 1]) {
                ticks[j] = ticks[j - 1] + 1;
            }
        }
    };
    forward_pass();
    if (ticks[n - 1] > last) {
        const Wide shift = last - ticks[n - 1];
        for (std::size_t j = 0; j < n; ++j) {
            if (ticks[j] > first) {
                ticks[j] = std::max(ticks[j] + shift, first + 1);
            }
        }
        ticks[n - 1] = last;
        forward_pass();
    }
    if (ticks[n - 1] != last || ticks[0] != first) {
        return {k0, k1};
    }
    std::vector<Keyframe<T>> out;
    out.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        out.push_back(Keyframe<T>{static_cast<std::int64_t>(ticks[j]),
                                  lerp_value(k0.value, k1.value, rows[j].factor), rows[j].easing,
                                  std::nullopt});
    }
    return out;
}

template <ParamValueType T>
std::expected<void, ModelError> Param<T>::apply_easing_preset(std::int64_t tick,
                                                              EasingPreset preset,
                                                              const ValueRule& rule)
    requires PresetValueType<T>
{
    auto* list = keyframes();
    if (list == nullptr) {
        return invalid("easing preset requires a keyframed parameter");
    }
    const auto k0 = std::find_if(list->begin(), list->end(),
                                 [tick](const Keyframe<T>& kf) { return kf.tick == tick; });
    if (k0 == list->end()) {
        return invalid(fmt::format("no keyframe at tick {} for easing preset", tick));
    }
    if (k0 + 1 == list->end()) {
        return invalid("easing preset requires a following keyframe on the segment");
    }
    const auto expanded = expand_easing_preset(*k0, *(k0 + 1), preset);

    // Overshooting factors can carry a value past the parameter's range (or
    // past the f32 range): every value is checked before anything is written.
    for (const auto& kf : expanded) {
        if (rule) {
            if (auto ok = rule(kf.value); !ok) {
                return ok;
            }
        }
        if (!all_finite(kf.value)) {
            return invalid("easing preset would produce a non-finite value");
        }
    }

    const std::int64_t from = expanded.front().tick;
    const std::int64_t to = expanded.back().tick;
    std::erase_if(*list, [&](const Keyframe<T>& kf) { return kf.tick > from && kf.tick < to; });
    for (const auto& kf : expanded) {
        upsert_keyframe(kf.tick, kf.value, kf.easing);
    }
    return {};
}

template <ParamValueType T>
std::expected<std::vector<Keyframe<T>>, ModelError> collect_param_keys(
    std::span<const Keyframe<T>> keys, std::int64_t offset) {
    std::vector<Keyframe<T>> out;
    out.reserve(keys.size());
    for (const auto& kf : keys) {
        Keyframe<T> moved = kf;
        if (__builtin_add_overflow(kf.tick, offset, &moved.tick)) {
            return std::unexpected(ModelError(TimeOverflow{}));
        }
        out.push_back(std::move(moved));
    }
    return out;
}

std::expected<std::vector<Keyframe<CropRect>>, ModelError> collect_crop_keys(
    std::span<const Keyframe<CropRect>> keys, std::int64_t offset) {
    return collect_param_keys<CropRect>(keys, offset);
}

template struct Param<float>;
template struct Param<Vec2>;
template struct Param<Scale2>;
template struct Param<Rgba>;
template struct Param<CropRect>;

template std::vector<Keyframe<float>> expand_easing_preset(const Keyframe<float>&,
                                                           const Keyframe<float>&, EasingPreset);
template std::vector<Keyframe<Vec2>> expand_easing_preset(const Keyframe<Vec2>&,
                                                          const Keyframe<Vec2>&, EasingPreset);
template std::vector<Keyframe<Scale2>> expand_easing_preset(const Keyframe<Scale2>&,
                                                            const Keyframe<Scale2>&,
                                                            EasingPreset);

template std::expected<std::vector<Keyframe<float>>, ModelError> collect_param_keys(
    std::span<const Keyframe<float>>, std::int64_t);
template std::expected<std::vector<Keyframe<Vec2>>, ModelError> collect_param_keys(
    std::span<const Keyframe<Vec2>>, std::int64_t);
template std::expected<std::vector<Keyframe<Rgba>>, ModelError> collect_param_keys(
    std::span<const Keyframe<Rgba>>, std::int64_t);
template std::expected<std::vector<Keyframe<Scale2>>, ModelError> collect_param_keys(
    std::span<const Keyframe<Scale2>>, std::int64_t);
template std::expected<std::vector<Keyframe<CropRect>>, ModelError> collect_param_keys(
    std::span<const Keyframe<CropRect>>, std::int64_t);

}  // namespace tarvine::models
