// Effect chain edits and the edits of one animatable clip parameter through
// its address. Each finds the clip, checks the address against the clip's
// track and content, converts a timeline time into the clip-local tick and
// hands the value to the owner of the addressed record.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "edit_support.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/effect_params.hpp"
#include "tarvine/models/generator_rules.hpp"
#include "tarvine/models/param_edits.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {

using namespace edit_support;

namespace {

__extension__ using i128 = __int128;

bool is_mask(LookParam p) {
    switch (p) {
        case LookParam::MaskFeather:
        case LookParam::MaskCenter:
        case LookParam::MaskSize:
        case LookParam::MaskRotation:
        case LookParam::MaskRoundness: return true;
        default: return false;
    }
}

bool is_transform(const ParamTarget& t) {
    return std::holds_alternative<param_target::Position>(t) ||
           std::holds_alternative<param_target::AnchorPoint>(t) ||
           std::holds_alternative<param_target::Scale>(t) ||
           std::holds_alternative<param_target::Rotation>(t) ||
           std::holds_alternative<param_target::Opacity>(t);
}

bool is_color(const ParamTarget& t) {
    if (const auto* s = std::get_if<param_target::Shape>(&t)) {
        return s->param == ShapeParam::Fill || s->param == ShapeParam::StrokeColor;
    }
    if (const auto* x = std::get_if<param_target::Text>(&t)) {
        return x->param == TextParam::Fill || x->param == TextParam::StrokeColor ||
               x->param == TextParam::ShadowColor || x->param == TextParam::BackgroundColor;
    }
    if (const auto* s = std::get_if<param_target::Style>(&t)) {
        return s->param == StyleParam::ShadowColor || s->param == StyleParam::GlowColor ||
               s->param == StyleParam::OutlineColor || s->param == StyleParam::BackgroundColor;
    }
    return false;
}

// The value range of a non-mask look address.
std::pair<float, float> look_range(LookParam p) {
    switch (p) {
        case LookParam::AdjustBrightness:
        case LookParam::AdjustContrast:
        case LookParam::AdjustSaturation:
        case LookParam::AdjustExposure:
        case LookParam::AdjustTemperature:
        case LookParam::AdjustTint:
        case LookParam::AdjustHue:
        case LookParam::AdjustHighlights:
        case LookParam::AdjustShadows: return {-1.0F, 1.0F};
        default: return {0.0F, 1.0F};
    }
}

std::unexpected<ModelError> routed_through_mask(LookParam p) {
    return invalid(
        fmt::format("look parameter {} is routed through the mask param helpers", to_string(p)));
}

// Volume and pan take their own range check before the clip is looked at.
std::expected<float, ModelError> audio_value(const ParamTarget& target, const ParamValue& value) {
    auto v = expect_scalar(value);
    if (!v) {
        return v;
    }
    auto ok = std::holds_alternative<param_target::Volume>(target) ? check_volume(*v) : check_pan(*v);
    if (!ok) {
        return std::unexpected(ok.error());
    }
    return *v;
}

std::expected<CropRect, ModelError> crop_value(const ParamValue& value) {
    const CropRect* rect = std::get_if<CropRect>(&value);
    if (rect == nullptr) {
        return invalid("expected a rect value");
    }
    if (auto ok = validate_crop(*rect); !ok) {
        return std::unexpected(ok.error());
    }
    return *rect;
}

Param<float>& audio_param(Clip& clip, const ParamTarget& target) {
    return std::holds_alternative<param_target::Volume>(target) ? clip.volume : clip.pan;
}

// A rule that turns a transform check into the form a preset expansion takes.
template <class T, class F>
typename Param<T>::ValueRule rule_of(F check) {
    return [check](const T& v) { return check(v); };
}

}  // namespace

std::expected<Param<float>*, ModelError> look_param_mut(Clip& clip, LookParam param) {
    auto absent = [](std::string_view what) {
        return invalid(fmt::format("{} is not enabled on this clip", what));
    };
    ColorAdjustments& a = clip.adjust;
    switch (param) {
        case LookParam::FilterIntensity:
            if (!clip.filter) return absent("filter");
            return &clip.filter->intensity;
        case LookParam::LutIntensity:
            if (!clip.lut) return absent("LUT");
            return &clip.lut->intensity;
        case LookParam::ChromaStrength:
            if (!clip.chroma_key) return absent("chroma key");
            return &clip.chroma_key->strength;
        case LookParam::ChromaShadow:
            if (!clip.chroma_key) return absent("chroma key");
            return &clip.chroma_key->shadow;
        case LookParam::AdjustBrightness: return &a.brightness;
        case LookParam::AdjustContrast: return &a.contrast;
        case LookParam::AdjustSaturation: return &a.saturation;
        case LookParam::AdjustExposure: return &a.exposure;
        case LookParam::AdjustTemperature: return &a.temperature;
        case LookParam::AdjustTint: return &a.tint;
        case LookParam::AdjustHue: return &a.hue;
        case LookParam::AdjustHighlights: return &a.highlights;
        case LookParam::AdjustShadows: return &a.shadows;
        case LookParam::AdjustSharpness: return &a.sharpness;
        case LookParam::AdjustVignette: return &a.vignette;
        default: return routed_through_mask(param);
    }
}

std::expected<void, ModelError> check_look_value(LookParam param, float value) {
    if (is_mask(param)) {
        return routed_through_mask(param);
    }
    const auto [lo, hi] = look_range(param);
    if (std::isfinite(value) && lo <= value && value <= hi) {
        return {};
    }
    return invalid(fmt::format("look parameter {} = {} is out of range", to_string(param),
                               core::format_f32(value)));
}

std::expected<void, ModelError> apply_mask_easing_preset(std::optional<Mask>& mask, LookParam param,
                                                         std::int64_t tick, EasingPreset preset) {
    switch (param) {
        case LookParam::MaskFeather:
        case LookParam::MaskRotation:
        case LookParam::MaskRoundness: {
            if (!mask) {
                return invalid("clip has no mask");
            }
            Param<float>& p = param == LookParam::MaskFeather    ? mask->feather
                              : param == LookParam::MaskRotation ? mask->rotation
                                                                 : mask->roundness;
            const Param<float>::ValueRule rule = [param](const float& v) -> Check {
                if (param == LookParam::MaskRotation) {
                    return check_mask_rotation_value(v);
                }
                return check_unit_value(
                    v, param == LookParam::MaskFeather ? "mask feather" : "mask roundness");
            };
            return p.apply_easing_preset(tick, preset, rule);
        }
        case LookParam::MaskCenter:
        case LookParam::MaskSize: {
            if (!mask) {
                return invalid("clip has no mask");
            }
            const bool center = param == LookParam::MaskCenter;
            const Param<Vec2>::ValueRule rule = [center](const Vec2& v) {
                return center ? check_mask_center_value(v) : check_mask_size_value(v);
            };
            return (center ? mask->center : mask->size).apply_easing_preset(tick, preset, rule);
        }
        default:
            return invalid(
                fmt::format("look parameter {} is not a mask geometry param", to_string(param)));
    }
}

std::expected<EffectInstance*, ModelError> effect_mut(Clip& clip, std::uint32_t index) {
    if (index >= clip.effects.size()) {
        return invalid(fmt::format("effect index {} out of range", index));
    }
    return &clip.effects[index];
}

std::expected<Generator*, ModelError> generator_mut(Clip& clip) {
    Generator* g = clip.generator();
    if (g == nullptr) {
        return invalid("shape parameters apply only to generated clips");
    }
    return g;
}

std::expected<float, ModelError> expect_scalar(const ParamValue& value) {
    const float* v = std::get_if<float>(&value);
    if (v == nullptr) {
        return invalid("expected a scalar value");
    }
    return *v;
}

std::expected<void, ModelError> Project::require_not_audio_track(ClipId clip_id) const {
    const auto track_id = timeline.track_of_clip(clip_id);
    if (!track_id) {
        return fail(model_error::UnknownClip{clip_id});
    }
    const Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return fail(model_error::UnknownTrack{*track_id});
    }
    if (track->kind == TrackKind::Audio) {
        return fail(model_error::TrackKindMismatch{*track_id, TrackKind::Audio});
    }
    return {};
}

std::expected<void, ModelError> Project::require_media_backed(ClipId clip_id) const {
    const Clip* c = timeline.clip(clip_id);
    if (c == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (!c->is_media()) {
        return invalid("audio parameters require a media-backed clip");
    }
    return {};
}

std::expected<std::int64_t, ModelError> Project::clip_local_tick(ClipId clip_id,
                                                                 core::RationalTime at) const {
    if (auto ok = same_rate(timeline.frame_rate, at.rate); !ok) {
        return std::unexpected(ok.error());
    }
    const Clip* c = timeline.clip(clip_id);
    if (c == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (auto ok = same_rate(at.rate, c->timeline.start.rate); !ok) {
        return std::unexpected(ok.error());
    }
    const i128 offset = static_cast<i128>(at.value) - c->timeline.start.value;
    if (offset < 0 || offset >= c->timeline.duration.value) {
        return invalid(fmt::format("keyframe position {} is outside clip {}", at.value,
                                   clip_id.to_string()));
    }
    return static_cast<std::int64_t>(offset);
}

std::expected<std::size_t, ModelError> Project::add_effect(ClipId clip_id,
                                                           std::string_view effect_id) {
    EffectInstance instance{std::string(effect_id), {}, {}, {}};
    if (auto ok = validate_effect_instance(instance); !ok) {
        return std::unexpected(ok.error());
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return std::unexpected(ok.error());
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->effects.push_back(std::move(instance));
    return (*clip)->effects.size() - 1;
}

std::expected<void, ModelError> Project::move_effect(ClipId clip_id, std::size_t from,
                                                     std::size_t to) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    auto& chain = (*clip)->effects;
    if (from >= chain.size()) {
        return invalid(fmt::format("effect from index {} out of range for chain length {}", from,
                                   chain.size()));
    }
    if (to >= chain.size()) {
        return invalid(
            fmt::format("effect to index {} out of range for chain length {}", to, chain.size()));
    }
    if (from < to) {
        std::rotate(chain.begin() + static_cast<std::ptrdiff_t>(from),
                    chain.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    chain.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    } else if (to < from) {
        std::rotate(chain.begin() + static_cast<std::ptrdiff_t>(to),
                    chain.begin() + static_cast<std::ptrdiff_t>(from),
                    chain.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
    return {};
}

std::expected<void, ModelError> Project::remove_effect(ClipId clip_id, std::size_t index) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    auto& chain = (*clip)->effects;
    if (index >= chain.size()) {
        return invalid(fmt::format("effect index {} out of range", index));
    }
    chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(index));
    return {};
}

std::expected<void, ModelError> Project::set_effect_param(ClipId clip_id, std::uint32_t effect,
                                                          std::uint32_t param, float value) {
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    auto instance = effect_mut(**clip, effect);
    if (!instance) {
        return std::unexpected(instance.error());
    }
    return set_scalar_param(**instance, param, value);
}

std::expected<void, ModelError> Project::set_param_constant(ClipId clip_id, ParamTarget target,
                                                            ParamValue value) {
    if (std::holds_alternative<param_target::Crop>(target)) {
        auto rect = crop_value(value);
        if (!rect) {
            return std::unexpected(rect.error());
        }
        if (auto ok = require_not_audio_track(clip_id); !ok) {
            return ok;
        }
        auto clip = find_clip(timeline, clip_id);
        if (!clip) {
            return std::unexpected(clip.error());
        }
        (*clip)->crop.set_constant(*rect);
        return {};
    }
    if (std::holds_alternative<param_target::Volume>(target) ||
        std::holds_alternative<param_target::Pan>(target)) {
        auto v = audio_value(target, value);
        if (!v) {
            return std::unexpected(v.error());
        }
        if (auto ok = require_media_backed(clip_id); !ok) {
            return ok;
        }
        audio_param(*timeline.clip(clip_id), target).set_constant(*v);
        return {};
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto found = find_clip(timeline, clip_id);
    if (!found) {
        return std::unexpected(found.error());
    }
    Clip& clip = **found;
    return std::visit(
        overloaded{
            [&](const param_target::Effect& t) -> Check {
                auto instance = effect_mut(clip, t.effect);
                if (!instance) {
                    return std::unexpected(instance.error());
                }
                return models::set_param_constant(**instance, t.param, value);
            },
            [&](const param_target::Shape& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return set_shape_param(**g, t.param, value);
            },
            [&](const param_target::Text& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return set_text_param(**g, t.param, value);
            },
            [&](const param_target::Look& t) -> Check {
                if (is_mask(t.param)) {
                    return Clip::set_mask_param(clip.mask, t.param, value);
                }
                auto v = expect_scalar(value);
                if (!v) {
                    return std::unexpected(v.error());
                }
                if (auto ok = check_look_value(t.param, *v); !ok) {
                    return ok;
                }
                auto p = look_param_mut(clip, t.param);
                if (!p) {
                    return std::unexpected(p.error());
                }
                (*p)->set_constant(*v);
                return {};
            },
            [&](const param_target::Style& t) -> Check {
                return clip.styles.set_param_constant(t.param, value);
            },
            // The transform addresses and Speed, which the transform refuses.
            [&](const auto&) -> Check { return clip.transform.set_param(target, value); },
        },
        target);
}

std::expected<void, ModelError> Project::set_param_keyframe(ClipId clip_id, ParamTarget target,
                                                            core::RationalTime at, ParamValue value,
                                                            Easing easing,
                                                            std::optional<SpatialTangents> tangents) {
    const bool is_position = std::holds_alternative<param_target::Position>(target);
    if (tangents) {
        if (!is_position) {
            return invalid("spatial tangents are only supported on position");
        }
        for (const float c : {tangents->out_t.x, tangents->out_t.y, tangents->in_t.x, tangents->in_t.y}) {
            if (!std::isfinite(c) || std::fabs(c) > 4.0F) {
                return invalid(fmt::format("spatial tangent component {} must be finite and within ±4.0",
                                           core::format_f32(c)));
            }
        }
    } else if (std::holds_alternative<param_target::Crop>(target)) {
        if (auto ok = easing.validate(); !ok) {
            return ok;
        }
        auto rect = crop_value(value);
        if (!rect) {
            return std::unexpected(rect.error());
        }
        if (auto ok = require_not_audio_track(clip_id); !ok) {
            return ok;
        }
        auto tick = clip_local_tick(clip_id, at);
        if (!tick) {
            return std::unexpected(tick.error());
        }
        timeline.clip(clip_id)->crop.upsert_keyframe(*tick, *rect, easing);
        return {};
    } else if (std::holds_alternative<param_target::Volume>(target) ||
               std::holds_alternative<param_target::Pan>(target)) {
        if (auto ok = easing.validate(); !ok) {
            return ok;
        }
        auto v = audio_value(target, value);
        if (!v) {
            return std::unexpected(v.error());
        }
        if (auto ok = require_media_backed(clip_id); !ok) {
            return ok;
        }
        auto tick = clip_local_tick(clip_id, at);
        if (!tick) {
            return std::unexpected(tick.error());
        }
        audio_param(*timeline.clip(clip_id), target).upsert_keyframe(*tick, *v, easing);
        return {};
    }

    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto tick_or = clip_local_tick(clip_id, at);
    if (!tick_or) {
        return std::unexpected(tick_or.error());
    }
    const std::int64_t tick = *tick_or;
    Clip& clip = *timeline.clip(clip_id);
    auto written = std::visit(
        overloaded{
            [&](const param_target::Effect& t) -> Check {
                auto instance = effect_mut(clip, t.effect);
                if (!instance) {
                    return std::unexpected(instance.error());
                }
                return models::set_param_keyframe(**instance, t.param, tick, value, easing);
            },
            [&](const param_target::Shape& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return set_shape_param_keyframe(**g, t.param, tick, value, easing);
            },
            [&](const param_target::Text& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return set_text_param_keyframe(**g, t.param, tick, value, easing);
            },
            [&](const param_target::Look& t) -> Check {
                if (is_mask(t.param)) {
                    return Clip::set_mask_param_keyframe(clip.mask, t.param, tick, value, easing);
                }
                if (auto ok = easing.validate(); !ok) {
                    return ok;
                }
                auto v = expect_scalar(value);
                if (!v) {
                    return std::unexpected(v.error());
                }
                if (auto ok = check_look_value(t.param, *v); !ok) {
                    return ok;
                }
                auto p = look_param_mut(clip, t.param);
                if (!p) {
                    return std::unexpected(p.error());
                }
                (*p)->upsert_keyframe(tick, *v, easing);
                return {};
            },
            [&](const param_target::Style& t) -> Check {
                return clip.styles.set_param_keyframe(t.param, tick, value, easing);
            },
            [&](const auto&) -> Check {
                return clip.transform.set_param_keyframe(target, tick, value, easing);
            },
        },
        target);
    if (!written) {
        return written;
    }
    if (is_position) {
        // A position keyframe written without tangents loses any it had.
        return clip.transform.position.set_tangents(tick, tangents);
    }
    return {};
}

std::expected<void, ModelError> Project::remove_param_keyframe(ClipId clip_id, ParamTarget target,
                                                               core::RationalTime at) {
    if (std::holds_alternative<param_target::Crop>(target)) {
        if (auto ok = require_not_audio_track(clip_id); !ok) {
            return ok;
        }
        auto tick = clip_local_tick(clip_id, at);
        if (!tick) {
            return std::unexpected(tick.error());
        }
        if (!timeline.clip(clip_id)->crop.remove_keyframe(*tick)) {
            return invalid(fmt::format("no crop keyframe at {} to remove", at.value));
        }
        return {};
    }
    if (std::holds_alternative<param_target::Volume>(target) ||
        std::holds_alternative<param_target::Pan>(target)) {
        if (auto ok = require_media_backed(clip_id); !ok) {
            return ok;
        }
        auto tick = clip_local_tick(clip_id, at);
        if (!tick) {
            return std::unexpected(tick.error());
        }
        if (!audio_param(*timeline.clip(clip_id), target).remove_keyframe(*tick)) {
            return invalid(fmt::format("no {} keyframe at {} to remove",
                                       std::holds_alternative<param_target::Volume>(target) ? "volume"
                                                                                          : "pan",
                                       at.value));
        }
        return {};
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto tick_or = clip_local_tick(clip_id, at);
    if (!tick_or) {
        return std::unexpected(tick_or.error());
    }
    const std::int64_t tick = *tick_or;
    Clip& clip = *timeline.clip(clip_id);
    return std::visit(
        overloaded{
            [&](const param_target::Effect& t) -> Check {
                auto instance = effect_mut(clip, t.effect);
                if (!instance) {
                    return std::unexpected(instance.error());
                }
                return models::remove_param_keyframe(**instance, t.param, tick);
            },
            [&](const param_target::Shape& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return remove_shape_param_keyframe(**g, t.param, tick);
            },
            [&](const param_target::Text& t) -> Check {
                auto g = generator_mut(clip);
                if (!g) {
                    return std::unexpected(g.error());
                }
                return remove_text_param_keyframe(**g, t.param, tick);
            },
            [&](const param_target::Look& t) -> Check {
                if (is_mask(t.param)) {
                    return Clip::remove_mask_param_keyframe(clip.mask, t.param, tick);
                }
                auto p = look_param_mut(clip, t.param);
                if (!p) {
                    return std::unexpected(p.error());
                }
                if (!(*p)->remove_keyframe(tick)) {
                    return invalid(fmt::format("no {} keyframe at {} to remove", to_string(t.param),
                                               at.value));
                }
                return {};
            },
            [&](const param_target::Style& t) -> Check {
                return clip.styles.remove_param_keyframe(t.param, tick);
            },
            [&](const auto&) -> Check { return clip.transform.remove_param_keyframe(target, tick); },
        },
        target);
}

std::expected<void, ModelError> Project::apply_easing_preset(ClipId clip_id, ParamTarget target,
                                                             core::RationalTime at,
                                                             EasingPreset preset) {
    if (std::holds_alternative<param_target::Crop>(target)) {
        return invalid("easing presets are not supported on crop (no safe extrapolation)");
    }
    if (is_color(target)) {
        return invalid("easing presets are not supported on color parameters");
    }
    auto tick_or = clip_local_tick(clip_id, at);
    if (!tick_or) {
        return std::unexpected(tick_or.error());
    }
    const std::int64_t tick = *tick_or;
    auto visual_clip = [&]() -> std::expected<Clip*, ModelError> {
        if (auto ok = require_not_audio_track(clip_id); !ok) {
            return std::unexpected(ok.error());
        }
        return find_clip(timeline, clip_id);
    };
    if (is_transform(target)) {
        auto clip = visual_clip();
        if (!clip) {
            return std::unexpected(clip.error());
        }
        AnimatedTransform& t = (*clip)->transform;
        return std::visit(
            overloaded{
                [&](const param_target::Position&) {
                    return t.position.apply_easing_preset(tick, preset, rule_of<Vec2>(check_position));
                },
                [&](const param_target::AnchorPoint&) {
                    return t.anchor_point.apply_easing_preset(tick, preset, rule_of<Vec2>(check_anchor));
                },
                [&](const param_target::Scale&) {
                    return t.scale.apply_easing_preset(tick, preset, rule_of<Scale2>(check_scale));
                },
                [&](const param_target::Rotation&) {
                    return t.rotation.apply_easing_preset(tick, preset, rule_of<float>(check_rotation));
                },
                [&](const auto&) {
                    return t.opacity.apply_easing_preset(tick, preset, rule_of<float>(check_opacity));
                },
            },
            target);
    }
    if (std::holds_alternative<param_target::Volume>(target) ||
        std::holds_alternative<param_target::Pan>(target)) {
        if (auto ok = require_media_backed(clip_id); !ok) {
            return ok;
        }
        const bool volume = std::holds_alternative<param_target::Volume>(target);
        return audio_param(*timeline.clip(clip_id), target)
            .apply_easing_preset(tick, preset,
                                 volume ? rule_of<float>(check_volume) : rule_of<float>(check_pan));
    }
    if (const auto* look = std::get_if<param_target::Look>(&target)) {
        auto clip = visual_clip();
        if (!clip) {
            return std::unexpected(clip.error());
        }
        if (is_mask(look->param)) {
            return apply_mask_easing_preset((*clip)->mask, look->param, tick, preset);
        }
        auto p = look_param_mut(**clip, look->param);
        if (!p) {
            return std::unexpected(p.error());
        }
        const LookParam param = look->param;
        return (*p)->apply_easing_preset(
            tick, preset, [param](const float& v) { return check_look_value(param, v); });
    }
    if (const auto* style = std::get_if<param_target::Style>(&target)) {
        auto clip = visual_clip();
        if (!clip) {
            return std::unexpected(clip.error());
        }
        // Presets overshoot; the expanded styles must still pass their own
        // rules, so the expansion is tried on a copy first.
        LayerStyles styles = (*clip)->styles;
        Check applied = style->param == StyleParam::ShadowOffset
                            ? [&]() -> Check {
                                  auto p = styles.vec2_param(style->param);
                                  if (!p) {
                                      return std::unexpected(p.error());
                                  }
                                  return (*p)->apply_easing_preset(tick, preset);
                              }()
                            : [&]() -> Check {
                                  auto p = styles.scalar_param(style->param);
                                  if (!p) {
                                      return std::unexpected(p.error());
                                  }
                                  return (*p)->apply_easing_preset(tick, preset);
                              }();
        if (!applied) {
            return applied;
        }
        if (auto ok = styles.validate(); !ok) {
            return ok;
        }
        (*clip)->styles = std::move(styles);
        return {};
    }
    return invalid("easing presets are not supported on this parameter");
}

std::expected<void, ModelError> Project::set_clip_transform(ClipId clip_id, ClipTransform transform,
                                                            std::optional<core::RationalTime> at) {
    if (auto ok = validate_transform(transform); !ok) {
        return ok;
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    if (at) {
        if (auto ok = same_rate(timeline.frame_rate, at->rate); !ok) {
            return ok;
        }
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    if (at) {
        (*clip)->transform.set_keyframes_at(transform, local_tick(**clip, at->value));
    } else {
        (*clip)->transform.set_constant(transform);
    }
    return {};
}

}  // namespace tarvine::models
