#include <fmt/format.h>

#include <cmath>

#include "tarvine/core/number_format.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {

namespace {

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

bool is_mask_param(LookParam p) {
    switch (p) {
        case LookParam::MaskFeather:
        case LookParam::MaskCenter:
        case LookParam::MaskSize:
        case LookParam::MaskRotation:
        case LookParam::MaskRoundness: return true;
        default: return false;
    }
}

// Checks address, value kind, value rule and the mask's presence, in that
// order, then hands the addressed Param and the value to `write`.
template <class Write>
Check with_checked_mask_param(std::optional<Mask>& mask, LookParam param,
                              const ParamValue& value, Write&& write) {
    if (!is_mask_param(param)) {
        return invalid(fmt::format("look parameter {} is not a mask property", to_string(param)));
    }
    const bool wants_vec2 = param == LookParam::MaskCenter || param == LookParam::MaskSize;
    if (wants_vec2) {
        const Vec2* v = std::get_if<Vec2>(&value);
        if (v == nullptr) {
            return invalid("expected a vec2 value");
        }
        auto ok = param == LookParam::MaskCenter ? check_mask_center_value(*v)
                                                 : check_mask_size_value(*v);
        if (!ok) {
            return ok;
        }
        if (!mask) {
            return invalid("clip has no mask");
        }
        write(param == LookParam::MaskCenter ? mask->center : mask->size, *v);
        return {};
    }
    const float* s = std::get_if<float>(&value);
    if (s == nullptr) {
        return invalid("expected a scalar value");
    }
    const bool ok = param == LookParam::MaskRotation
                        ? std::isfinite(*s) && *s >= -3600.0F && *s <= 3600.0F
                        : std::isfinite(*s) && *s >= 0.0F && *s <= 1.0F;
    if (!ok) {
        return invalid(fmt::format("look parameter {} = {} is out of range", to_string(param),
                                   core::format_f32(*s)));
    }
    if (!mask) {
        return invalid("clip has no mask");
    }
    Param<float>& target = param == LookParam::MaskFeather    ? mask->feather
                           : param == LookParam::MaskRotation ? mask->rotation
                                                              : mask->roundness;
    write(target, *s);
    return {};
}

}  // namespace

Check Clip::set_mask_param(std::optional<Mask>& mask, LookParam param, const ParamValue& value) {
    return with_checked_mask_param(mask, param, value,
                                   [](auto& p, const auto& v) { p.set_constant(v); });
}

Check Clip::set_mask_param_keyframe(std::optional<Mask>& mask, LookParam param,
                                    std::int64_t tick, const ParamValue& value, Easing easing) {
    if (auto ok = easing.validate(); !ok) {
        return ok;
    }
    return with_checked_mask_param(mask, param, value, [&](auto& p, const auto& v) {
        p.upsert_keyframe(tick, v, easing);
    });
}

Check Clip::remove_mask_param_keyframe(std::optional<Mask>& mask, LookParam param,
                                       std::int64_t tick) {
    if (!is_mask_param(param)) {
        return invalid(fmt::format("look parameter {} is not a mask property", to_string(param)));
    }
    if (!mask) {
        return invalid("clip has no mask");
    }
    bool removed = false;
    switch (param) {
        case LookParam::MaskFeather: removed = mask->feather.remove_keyframe(tick); break;
        case LookParam::MaskCenter: removed = mask->center.remove_keyframe(tick); break;
        case LookParam::MaskSize: removed = mask->size.remove_keyframe(tick); break;
        case LookParam::MaskRotation: removed = mask->rotation.remove_keyframe(tick); break;
        default: removed = mask->roundness.remove_keyframe(tick); break;
    }
    if (!removed) {
        return invalid(fmt::format("no {} keyframe at tick {}", to_string(param), tick));
    }
    return {};
}

}  // namespace tarvine::models
