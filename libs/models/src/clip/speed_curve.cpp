#include "tarvine/models/speed_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "tarvine/core/number_format.hpp"

namespace tarvine::models {

namespace {

struct PresetKey {
    std::int64_t tick;
    float speed;
    Easing easing;
};

struct Preset {
    std::string_view name;
    std::array<PresetKey, 5> keys;
    std::size_t count;
};

constexpr Easing kLin = Easing::linear();
constexpr Easing kIn = Easing::ease_in();
constexpr Easing kOut = Easing::ease_out();
constexpr Easing kInOut = Easing::ease_in_out();

constexpr std::array<Preset, 8> kPresets = {{
    {"ramp_up", {{{0, 0.4f, kIn}, {1000, 2.5f, kLin}}}, 2},
    {"ramp_down", {{{0, 2.5f, kOut}, {1000, 0.4f, kLin}}}, 2},
    {"montage", {{{0, 2.0f, kInOut}, {500, 0.5f, kInOut}, {1000, 2.0f, kLin}}}, 3},
    {"hero", {{{0, 1.5f, kInOut}, {500, 0.3f, kInOut}, {1000, 1.5f, kLin}}}, 3},
    {"bullet",
     {{{0, 3.0f, kInOut}, {400, 0.25f, kInOut}, {600, 0.25f, kInOut}, {1000, 3.0f, kLin}}},
     4},
    {"jump_cut",
     {{{0, 1.0f, kLin}, {250, 3.0f, kLin}, {500, 1.0f, kLin}, {750, 3.0f, kLin}, {1000, 1.0f, kLin}}},
     5},
    {"flash_in", {{{0, 3.0f, kOut}, {300, 1.0f, kLin}, {1000, 1.0f, kLin}}}, 3},
    {"flash_out", {{{0, 1.0f, kLin}, {700, 1.0f, kIn}, {1000, 3.0f, kLin}}}, 3},
}};

// f64 -> i64, halves away from zero, saturating, NaN to 0.
std::int64_t round_saturating(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double r = std::round(v);
    if (r >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (r <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

}  // namespace

double speed_curve_progress(const Param<float>& curve, double x) noexcept {
    if (std::isnan(x)) {
        x = 0.0;
    }
    x = std::clamp(x, 0.0, 1.0);
    if (const float* v = curve.constant_value()) {
        return x * static_cast<double>(*v);
    }
    const auto& k = *curve.keyframes();
    if (k.empty()) {
        return 0.0;
    }
    auto pos = [&](std::size_t j) {
        return static_cast<double>(k[j].tick) / static_cast<double>(SPEED_CURVE_SCALE);
    };
    double result = std::min(x, pos(0)) * static_cast<double>(k[0].value);
    for (std::size_t j = 0; j < k.size() && pos(j) < x; ++j) {
        const double pj = pos(j);
        if (j + 1 == k.size()) {
            result += (x - pj) * static_cast<double>(k[j].value);
            break;
        }
        const double w = pos(j + 1) - pj;
        if (w > 0.0) {
            const float l = static_cast<float>((std::min(x, pos(j + 1)) - pj) / w);
            const double integral = k[j].easing.integral(l);
            const double v0 = static_cast<double>(k[j].value);
            const double v1 = static_cast<double>(k[j + 1].value);
            result += ((v1 - v0) * integral + static_cast<double>(l) * v0) * w;
        }
    }
    return result;
}

std::expected<void, ModelError> validate_speed_curve(const Param<float>& curve) {
    auto check = [](float v) -> std::expected<void, ModelError> {
        if (std::isfinite(v) && v >= 0.05F && v <= 100.0F) {
            return {};
        }
        return std::unexpected(ModelError::invalid_parameter(fmt::format(
            "speed ramp value {} must be within {}..={}", core::format_f32(v),
            core::format_f32(0.05F), core::format_f32(100.0F))));
    };
    if (const float* v = curve.constant_value()) {
        return check(*v);
    }
    for (const auto& k : *curve.keyframes()) {
        if (auto ok = check(k.value); !ok) {
            return ok;
        }
    }
    return {};
}

std::optional<std::vector<Keyframe<float>>> speed_ramp_preset(std::string_view name) {
    for (const auto& p : kPresets) {
        if (p.name != name) {
            continue;
        }
        std::vector<Keyframe<float>> keys;
        keys.reserve(p.count);
        for (std::size_t i = 0; i < p.count; ++i) {
            keys.push_back({p.keys[i].tick, p.keys[i].speed, p.keys[i].easing, std::nullopt});
        }
        return keys;
    }
    return std::nullopt;
}

std::expected<std::pair<Param<float>, Param<float>>, ModelError> speed_curve_split(
    const Param<float>& curve, double x) {
    if (!std::isfinite(x) || x <= 0.0 || x >= 1.0) {
        return std::unexpected(
            ModelError::invalid_parameter("speed-ramp split must lie strictly inside the clip"));
    }
    if (curve.is_constant()) {
        return std::pair{curve, curve};
    }
    auto before = speed_curve_subrange(curve, 0.0, x);
    if (!before) {
        return std::unexpected(before.error());
    }
    auto after = speed_curve_subrange(curve, x, 1.0);
    if (!after) {
        return std::unexpected(after.error());
    }
    return std::pair{std::move(*before), std::move(*after)};
}

std::expected<Param<float>, ModelError> speed_curve_subrange(const Param<float>& curve, double from,
                                                             double to) {
    const auto* kp = curve.keyframes();
    if (kp == nullptr || kp->empty()) {
        return std::unexpected(ModelError::invalid_parameter("keyframed param with no keyframes"));
    }
    const auto& k = *kp;
    const double scale = static_cast<double>(SPEED_CURVE_SCALE);
    const double a = from * scale;
    const double b = to * scale;

    std::vector<double> points;
    points.reserve(k.size() + 2);
    points.push_back(a);
    for (const auto& key : k) {
        const double h = static_cast<double>(key.tick);
        if (a < h && h < b) {
            points.push_back(h);
        }
    }
    points.push_back(b);

    std::vector<Keyframe<float>> out;
    out.reserve(points.size());
    for (std::size_t j = 0; j < points.size(); ++j) {
        const double h = points[j];
        const bool last = j + 1 == points.size();
        Keyframe<float> key;
        if (j == 0) {
            key.tick = 0;
        } else if (last) {
            key.tick = SPEED_CURVE_SCALE;
        } else {
            key.tick = round_saturating((h - a) / (b - a) * scale);
        }
        if (j > 0 && out.back().tick >= key.tick) {
            return std::unexpected(ModelError::invalid_parameter(
                "speed-ramp keyframe is too close to the split boundary"));
        }
        if (!last) {
            const double first_tick = static_cast<double>(k.front().tick);
            const double last_tick = static_cast<double>(k.back().tick);
            if (h >= first_tick && h < last_tick) {
                // The segment (L, R) that holds h: L is the last keyframe at or before h.
                auto it = std::upper_bound(k.begin(), k.end(), h, [](double v, const auto& kf) {
                    return v < static_cast<double>(kf.tick);
                });
                const auto& left = *(it - 1);
                const auto& right = *it;
                if (left.value != right.value) {
                    const double next = points[j + 1];
                    const double lt = static_cast<double>(left.tick);
                    const double rt = static_cast<double>(right.tick);
                    if (next > rt + std::ldexp(1.0, -52)) {
                        return std::unexpected(ModelError::invalid_parameter(
                            "speed-ramp split crossed an untracked keyframe"));
                    }
                    const float f0 = static_cast<float>(std::clamp((h - lt) / (rt - lt), 0.0, 1.0));
                    const float f1 =
                        static_cast<float>(std::clamp((next - lt) / (rt - lt), 0.0, 1.0));
                    auto cut = left.easing.subsegment(f0, f1);
                    if (!cut) {
                        return std::unexpected(cut.error());
                    }
                    key.easing = *cut;
                }
            }
        }
        key.value = curve.value_at(h);
        out.push_back(key);
    }

    Param<float> result = Param<float>::keyframed(std::move(out));
    if (auto ok = result.validate(); !ok) {
        return std::unexpected(ok.error());
    }
    for (const auto& key : *result.keyframes()) {
        if (key.tick < 0 || key.tick > SPEED_CURVE_SCALE) {
            return std::unexpected(ModelError::invalid_parameter(fmt::format(
                "speed ramp keyframe tick {} is outside 0..={}", key.tick, SPEED_CURVE_SCALE)));
        }
    }
    if (auto ok = validate_speed_curve(result); !ok) {
        return std::unexpected(ok.error());
    }
    return result;
}

}  // namespace tarvine::models
