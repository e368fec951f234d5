#include "tarvine/models/effect_params.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarvine/core/number_format.hpp"
#include "tarvine/models/catalog.hpp"

namespace tarvine::models {

namespace {

using core::format_f32;

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

// The definition's parameter at `index` (steps shared by every index edit).
std::expected<const EffectParamDef*, ModelError> param_def(const EffectInstance& instance,
                                                           std::uint32_t index) {
    auto def = effect_def_for(instance);
    if (!def) {
        return std::unexpected(def.error());
    }
    if (index >= (*def)->params.size()) {
        return invalid(
            fmt::format("effect '{}' has no parameter at index {}", instance.effect_id, index));
    }
    return &(*def)->params[index];
}

std::expected<void, ModelError> expect_kind(const EffectParamDef& p, EffectParamKind want) {
    if (p.kind == want) {
        return {};
    }
    return invalid(fmt::format("effect parameter '{}' is {}, expected {}", p.name, to_string(p.kind),
                               to_string(want)));
}

std::expected<void, ModelError> check_scalar(const EffectParamDef& p, float v) {
    if (std::isfinite(v) && p.min <= v && v <= p.max) {
        return {};
    }
    return invalid(fmt::format("{} = {} out of range [{}, {}]", p.name, format_f32(v),
                               format_f32(p.min), format_f32(p.max)));
}

std::expected<void, ModelError> check_vec2(const EffectParamDef& p, Vec2 v) {
    const float parts[2] = {v.x, v.y};
    for (unsigned i = 0; i < 2; ++i) {
        if (!(std::isfinite(parts[i]) && p.min <= parts[i] && parts[i] <= p.max)) {
            return invalid(fmt::format("{}[{}] = {} out of range [{}, {}]", p.name, i,
                                       format_f32(parts[i]), format_f32(p.min), format_f32(p.max)));
        }
    }
    return {};
}

template <class T, class Check>
std::expected<void, ModelError> check_values(const Param<T>& p, Check check) {
    if (const T* v = p.constant_value()) {
        return check(*v);
    }
    for (const auto& k : *p.keyframes()) {
        if (auto ok = check(k.value); !ok) {
            return ok;
        }
    }
    return {};
}

const EffectParamDef* find_param(const EffectDef& def, std::string_view name) {
    for (const auto& p : def.params) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

template <class T, class Check>
std::expected<void, ModelError> validate_map(const EffectInstance& instance, const EffectDef& def,
                                             const std::map<std::string, Param<T>>& map,
                                             EffectParamKind kind, std::string_view map_name,
                                             Check check) {
    for (const auto& [name, param] : map) {
        const EffectParamDef* p = find_param(def, name);
        if (p == nullptr) {
            return invalid(
                fmt::format("effect '{}' has no parameter '{}'", instance.effect_id, name));
        }
        if (p->kind != kind) {
            return invalid(fmt::format("effect parameter '{}' is {}, not stored in {}", name,
                                       to_string(p->kind), map_name));
        }
        if (auto ok = param.validate(); !ok) {
            return ok;
        }
        if (auto ok = check_values(param, [&](const T& v) { return check(*p, v); }); !ok) {
            return ok;
        }
    }
    return {};
}

Vec2 default_vec2(const EffectParamDef& p) { return {p.default_vec2[0], p.default_vec2[1]}; }
Rgba default_color(const EffectParamDef& p) {
    return {p.default_color[0], p.default_color[1], p.default_color[2], p.default_color[3]};
}

template <class T>
std::optional<T> param_at(const EffectInstance& instance, std::string_view name, double time,
                          EffectParamKind kind, const std::map<std::string, Param<T>>& map,
                          T (*fallback)(const EffectParamDef&)) {
    const EffectDef* def = effect_def(instance.effect_id);
    if (def == nullptr) {
        return std::nullopt;
    }
    const EffectParamDef* p = find_param(*def, name);
    if (p == nullptr || p->kind != kind) {
        return std::nullopt;
    }
    if (auto it = map.find(std::string(name)); it != map.end()) {
        return it->second.value_at(time);
    }
    return fallback(*p);
}

float default_scalar(const EffectParamDef& p) { return p.default_value; }

// The shared body of the typed constant and keyframe edits.
template <class T, class Check>
std::expected<void, ModelError> store(EffectInstance& instance, std::uint32_t index,
                                      EffectParamKind kind, std::map<std::string, Param<T>>& map,
                                      T value, std::optional<std::int64_t> tick, Easing easing,
                                      Check check, T (*fallback)(const EffectParamDef&)) {
    auto p = param_def(instance, index);
    if (!p) {
        return std::unexpected(p.error());
    }
    if (auto ok = expect_kind(**p, kind); !ok) {
        return ok;
    }
    if (auto ok = check(**p, value); !ok) {
        return ok;
    }
    const std::string name((*p)->name);
    if (!tick) {
        map.insert_or_assign(name, Param<T>(value));
        return {};
    }
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    auto [it, inserted] = map.try_emplace(name, Param<T>(fallback(**p)));
    it->second.upsert_keyframe(*tick, value, easing);
    return {};
}

std::expected<void, ModelError> no_check_color(const EffectParamDef&, Rgba) { return {}; }

std::expected<void, ModelError> dispatch(EffectInstance& instance, std::uint32_t index,
                                         const ParamValue& value, std::optional<std::int64_t> tick,
                                         Easing easing) {
    auto p = param_def(instance, index);
    if (!p) {
        return std::unexpected(p.error());
    }
    switch ((*p)->kind) {
        case EffectParamKind::Scalar:
            if (const float* v = std::get_if<float>(&value)) {
                return store(instance, index, EffectParamKind::Scalar, instance.params, *v, tick,
                             easing, check_scalar, default_scalar);
            }
            return invalid("expected a scalar value");
        case EffectParamKind::Vec2:
            if (const Vec2* v = std::get_if<Vec2>(&value)) {
                return store(instance, index, EffectParamKind::Vec2, instance.vec2_params, *v, tick,
                             easing, check_vec2, default_vec2);
            }
            return invalid("expected a vec2 value");
        case EffectParamKind::Color:
            if (const Rgba* v = std::get_if<Rgba>(&value)) {
                return store(instance, index, EffectParamKind::Color, instance.color_params, *v,
                             tick, easing, no_check_color, default_color);
            }
            return invalid("expected a color value");
    }
    return invalid("expected a scalar value");
}

template <class T>
std::expected<void, ModelError> shift_map(std::map<std::string, Param<T>>& map, std::int64_t offset) {
    for (auto& [name, param] : map) {
        if (auto ok = param.shift_ticks(offset); !ok) {
            return ok;
        }
    }
    return {};
}

}  // namespace

std::expected<void, ModelError> validate_effect_instance(const EffectInstance& instance) {
    auto def = effect_def_for(instance);
    if (!def) {
        return std::unexpected(def.error());
    }
    if (auto ok = validate_map(instance, **def, instance.params, EffectParamKind::Scalar, "params",
                               check_scalar);
        !ok) {
        return ok;
    }
    if (auto ok = validate_map(instance, **def, instance.color_params, EffectParamKind::Color,
                               "color_params", no_check_color);
        !ok) {
        return ok;
    }
    return validate_map(instance, **def, instance.vec2_params, EffectParamKind::Vec2, "vec2_params",
                        check_vec2);
}

std::optional<float> scalar_param_at(const EffectInstance& instance, std::string_view name,
                                     double time) {
    return param_at(instance, name, time, EffectParamKind::Scalar, instance.params, default_scalar);
}

std::optional<Vec2> vec2_param_at(const EffectInstance& instance, std::string_view name,
                                  double time) {
    return param_at(instance, name, time, EffectParamKind::Vec2, instance.vec2_params, default_vec2);
}

std::optional<Rgba> color_param_at(const EffectInstance& instance, std::string_view name,
                                   double time) {
    return param_at(instance, name, time, EffectParamKind::Color, instance.color_params,
                    default_color);
}

std::expected<void, ModelError> set_param_constant(EffectInstance& instance, std::uint32_t index,
                                                   const ParamValue& value) {
    return dispatch(instance, index, value, std::nullopt, Easing::linear());
}

std::expected<void, ModelError> set_scalar_param(EffectInstance& instance, std::uint32_t index,
                                                 float value) {
    return store(instance, index, EffectParamKind::Scalar, instance.params, value, std::nullopt,
                 Easing::linear(), check_scalar, default_scalar);
}

std::expected<void, ModelError> set_vec2_param(EffectInstance& instance, std::uint32_t index,
                                               Vec2 value) {
    return store(instance, index, EffectParamKind::Vec2, instance.vec2_params, value, std::nullopt,
                 Easing::linear(), check_vec2, default_vec2);
}

std::expected<void, ModelError> set_color_param(EffectInstance& instance, std::uint32_t index,
                                                Rgba value) {
    return store(instance, index, EffectParamKind::Color, instance.color_params, value,
                 std::nullopt, Easing::linear(), no_check_color, default_color);
}

std::expected<void, ModelError> set_param_keyframe(EffectInstance& instance, std::uint32_t index,
                                                   std::int64_t tick, const ParamValue& value,
                                                   Easing easing) {
    return dispatch(instance, index, value, tick, easing);
}

std::expected<void, ModelError> set_scalar_keyframe(EffectInstance& instance, std::uint32_t index,
                                                    std::int64_t tick, float value, Easing easing) {
    return store(instance, index, EffectParamKind::Scalar, instance.params, value, tick, easing,
                 check_scalar, default_scalar);
}

std::expected<void, ModelError> set_vec2_keyframe(EffectInstance& instance, std::uint32_t index,
                                                  std::int64_t tick, Vec2 value, Easing easing) {
    return store(instance, index, EffectParamKind::Vec2, instance.vec2_params, value, tick, easing,
                 check_vec2, default_vec2);
}

std::expected<void, ModelError> set_color_keyframe(EffectInstance& instance, std::uint32_t index,
                                                   std::int64_t tick, Rgba value, Easing easing) {
    return store(instance, index, EffectParamKind::Color, instance.color_params, value, tick, easing,
                 no_check_color, default_color);
}

std::expected<void, ModelError> remove_param_keyframe(EffectInstance& instance, std::uint32_t index,
                                                      std::int64_t tick) {
    auto p = param_def(instance, index);
    if (!p) {
        return std::unexpected(p.error());
    }
    const std::string name((*p)->name);
    auto remove = [&](auto& map) {
        auto it = map.find(name);
        return it != map.end() && it->second.remove_keyframe(tick);
    };
    bool removed = false;
    switch ((*p)->kind) {
        case EffectParamKind::Scalar: removed = remove(instance.params); break;
        case EffectParamKind::Vec2: removed = remove(instance.vec2_params); break;
        case EffectParamKind::Color: removed = remove(instance.color_params); break;
    }
    if (!removed) {
        return invalid(
            fmt::format("no keyframe at tick {} on {}.{}", tick, instance.effect_id, name));
    }
    return {};
}

std::expected<void, ModelError> shift_keyframes(EffectInstance& instance, std::int64_t offset) {
    if (auto ok = shift_map(instance.params, offset); !ok) {
        return ok;
    }
    if (auto ok = shift_map(instance.color_params, offset); !ok) {
        return ok;
    }
    return shift_map(instance.vec2_params, offset);
}

}  // namespace tarvine::models
