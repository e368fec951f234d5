// Look edits: each replaces one look record of a clip after every check has
// passed. None changes timing, ordering or track membership.

#include <cmath>

#include <fmt/format.h>

#include "edit_support.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/models/look_rules.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/unicode_case.hpp"
#include "tarvine/models/validators.hpp"

namespace tarvine::models {

using namespace edit_support;

namespace {

std::expected<float, ModelError> checked_number(bool adjustable, float v, std::string_view word,
                                                float lo, float hi) {
    if (!adjustable) {
        return 1.0F;
    }
    if (std::isfinite(v) && lo <= v && v <= hi) {
        return v;
    }
    return invalid(fmt::format("animation {} {} outside [{}, {}]", word, core::format_f32(v),
                               core::format_f32(lo), core::format_f32(hi)));
}

}  // namespace

std::expected<void, ModelError> validate_lut(const Lut& lut) {
    if (unicode_is_blank(lut.path)) {
        return invalid("empty LUT path");
    }
    return check_unit_param_checked(lut.intensity, "LUT intensity");
}

std::expected<void, ModelError> validate_filter(const Filter& filter) {
    if (filter_def(filter.id) == nullptr) {
        return invalid(fmt::format("unknown filter '{}'", filter.id));
    }
    return check_unit_param_checked(filter.intensity, "filter intensity");
}

std::expected<void, ModelError> validate_color_adjustments(const ColorAdjustments& a) {
    struct Field {
        const Param<float>* param;
        std::string_view name;
        float lo;
    };
    const Field fields[] = {
        {&a.brightness, "brightness", -1.0F}, {&a.contrast, "contrast", -1.0F},
        {&a.saturation, "saturation", -1.0F}, {&a.exposure, "exposure", -1.0F},
        {&a.temperature, "temperature", -1.0F}, {&a.tint, "tint", -1.0F},
        {&a.hue, "hue", -1.0F},               {&a.highlights, "highlights", -1.0F},
        {&a.shadows, "shadows", -1.0F},       {&a.sharpness, "sharpness", 0.0F},
        {&a.vignette, "vignette", 0.0F},
    };
    for (const auto& f : fields) {
        if (auto ok = f.param->validate(); !ok) {
            return ok;
        }
        if (auto ok = check_range_param(*f.param, f.name, f.lo, 1.0F); !ok) {
            return ok;
        }
    }
    return {};
}

std::expected<void, ModelError> validate_chroma_key(const Param<float>& strength,
                                                    const Param<float>& shadow) {
    if (auto ok = check_unit_param_checked(strength, "chroma strength"); !ok) {
        return ok;
    }
    return check_unit_param_checked(shadow, "chroma shadow");
}

std::expected<AnimationRef, ModelError> normalize_animation_ref(const AnimationRef& ref,
                                                                const AnimationPreset& preset) {
    AnimationRef out{ref.id, 1.0F, 1.0F, 1.0F};
    auto speed = checked_number(preset.speed_adjustable, ref.speed, "speed", 0.25F, 4.0F);
    if (!speed) {
        return std::unexpected(speed.error());
    }
    auto intensity = checked_number(preset.intensity_adjustable, ref.intensity, "intensity", 0.0F, 2.0F);
    if (!intensity) {
        return std::unexpected(intensity.error());
    }
    auto stagger = checked_number(preset.stagger_adjustable, ref.stagger, "stagger", 0.0F, 2.0F);
    if (!stagger) {
        return std::unexpected(stagger.error());
    }
    out.speed = *speed;
    out.intensity = *intensity;
    out.stagger = *stagger;
    return out;
}

std::string apply_text_case(TextCase text_case, std::string_view text) {
    switch (text_case) {
        case TextCase::Upper: return unicode_upper(text);
        case TextCase::Lower: return unicode_lower(text);
        case TextCase::Title: return unicode_title_words(text);
        case TextCase::Normal: break;
    }
    return std::string(text);
}

std::expected<void, ModelError> Project::require_visual_clip(ClipId clip_id,
                                                             std::string_view feature) const {
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    const Clip* clip = timeline.clip(clip_id);
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{clip_id});
    }
    if (!clip->is_media()) {
        return invalid(fmt::format("{} requires a media-backed clip", feature));
    }
    return {};
}

std::expected<void, ModelError> Project::set_clip_lut(ClipId clip_id, std::optional<Lut> lut) {
    if (lut) {
        if (auto ok = validate_lut(*lut); !ok) {
            return ok;
        }
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    timeline.clip(clip_id)->lut = std::move(lut);
    return {};
}

std::expected<void, ModelError> Project::set_clip_mask(ClipId clip_id, std::optional<Mask> mask) {
    if (mask) {
        if (auto ok = validate_mask(*mask); !ok) {
            return ok;
        }
    }
    if (auto ok = require_visual_clip(clip_id, "a mask"); !ok) {
        return ok;
    }
    timeline.clip(clip_id)->mask = std::move(mask);
    return {};
}

std::expected<void, ModelError> Project::set_clip_blend_mode(ClipId clip_id, BlendMode mode) {
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->blend_mode = mode;
    return {};
}

std::expected<void, ModelError> Project::set_clip_filter(ClipId clip_id, std::optional<Filter> filter) {
    if (filter) {
        if (auto ok = validate_filter(*filter); !ok) {
            return ok;
        }
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->filter = std::move(filter);
    return {};
}

std::expected<void, ModelError> Project::set_clip_motion_blur(ClipId clip_id, MotionBlur blur) {
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    if (auto ok = validate_motion_blur(blur); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->motion_blur = blur;
    return {};
}

std::expected<void, ModelError> Project::set_clip_layer_styles(ClipId clip_id, LayerStyles styles) {
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    if (auto ok = styles.validate(); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->styles = std::move(styles);
    return {};
}

std::expected<void, ModelError> Project::set_clip_animation(ClipId clip_id, AnimationSlot slot,
                                                            std::optional<AnimationRef> animation) {
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto found = find_clip(timeline, clip_id);
    if (!found) {
        return std::unexpected(found.error());
    }
    Clip& clip = **found;
    auto field = [&](AnimationSlot s) -> std::optional<AnimationRef>& {
        switch (s) {
            case AnimationSlot::In: return clip.animation_in;
            case AnimationSlot::Out: return clip.animation_out;
            case AnimationSlot::Combo: break;
        }
        return clip.animation_combo;
    };
    if (!animation) {
        field(slot).reset();
        return {};
    }
    const AnimationPreset* preset = animation_preset(animation->id);
    if (preset == nullptr) {
        return invalid(fmt::format("unknown animation '{}'", animation->id));
    }
    if (preset->slot != slot) {
        return invalid(fmt::format("animation '{}' does not fit that slot", animation->id));
    }
    const Generator* g = clip.generator();
    if (preset->text_only && (g == nullptr || !g->is<generator::Text>())) {
        return invalid(fmt::format("animation '{}' is a text preset", animation->id));
    }
    auto normalized = normalize_animation_ref(*animation, *preset);
    if (!normalized) {
        return std::unexpected(normalized.error());
    }
    field(slot) = std::move(*normalized);
    // Looping and one-shot animations never play together.
    if (slot == AnimationSlot::Combo) {
        clip.animation_in.reset();
        clip.animation_out.reset();
    } else {
        clip.animation_combo.reset();
    }
    return {};
}

std::expected<void, ModelError> Project::set_clip_stabilize(ClipId clip_id,
                                                            std::optional<StabilizeLevel> level) {
    if (auto ok = require_visual_clip(clip_id, "stabilization"); !ok) {
        return ok;
    }
    Clip& clip = *timeline.clip(clip_id);
    const MediaSource* source = find_media(clip.media_source()->media);
    if (source != nullptr && source->is_image) {
        return invalid("stabilization requires video (stills have no motion)");
    }
    clip.stabilize = level;
    return {};
}

std::expected<void, ModelError> Project::set_clip_audio_role(ClipId clip_id,
                                                             std::optional<AudioRole> role) {
    auto track = find_track_of(timeline, clip_id);
    if (!track) {
        return std::unexpected(track.error());
    }
    if ((*track)->kind != TrackKind::Audio) {
        return fail(model_error::TrackKindMismatch{(*track)->id, (*track)->kind});
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->audio_role = role;
    return {};
}

std::expected<void, ModelError> Project::set_clip_chroma_key(ClipId clip_id,
                                                             std::optional<ChromaKey> key) {
    if (key) {
        if (auto ok = validate_chroma_key(key->strength, key->shadow); !ok) {
            return ok;
        }
    }
    if (auto ok = require_visual_clip(clip_id, "chroma key"); !ok) {
        return ok;
    }
    timeline.clip(clip_id)->chroma_key = std::move(key);
    return {};
}

std::expected<void, ModelError> Project::set_clip_adjustments(ClipId clip_id,
                                                              ColorAdjustments adjust) {
    if (auto ok = validate_color_adjustments(adjust); !ok) {
        return ok;
    }
    if (auto ok = require_not_audio_track(clip_id); !ok) {
        return ok;
    }
    auto clip = find_clip(timeline, clip_id);
    if (!clip) {
        return std::unexpected(clip.error());
    }
    (*clip)->adjust = std::move(adjust);
    return {};
}

}  // namespace tarvine::models
