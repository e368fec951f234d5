#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/blend_mode.hpp"
#include "tarvine/models/easing.hpp"
#include "tarvine/models/effect_instance.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/transform.hpp"

namespace tarvine::models {

// Marks a clip as a fillable template slot.
struct Replaceable {
    std::uint32_t order = 0;
    SlotMedia accepts = SlotMedia::Any;
    std::optional<std::string> label;
    bool operator==(const Replaceable&) const = default;
};

// One item on a track. The default-constructed value holds the defaults of
// a freshly added clip; only id, content and timeline are given by whoever
// makes it. Copies are deep and keep the id and link: whoever adds a copy
// to a timeline gives it a fresh id.
struct Clip {
    ClipId id;
    ClipSource content;
    core::TimeRange timeline;  // ticks of the timeline's frame rate
    bool freeze_frame = false;
    std::optional<LinkId> link;
    AnimatedTransform transform;
    BlendMode blend_mode = BlendMode::Normal;
    MotionBlur motion_blur;
    LayerStyles styles;
    core::Rational speed{1, 1};
    bool reversed = false;
    Param<float> speed_curve{1.0F};
    bool preserve_pitch = true;
    Param<float> volume{1.0F};  // linear gain
    Param<float> pan{0.0F};     // -1 left .. +1 right
    std::int64_t fade_in = 0;   // timeline ticks
    std::int64_t fade_out = 0;  // timeline ticks
    bool denoise = false;
    Param<CropRect> crop{CropRect{0.0F, 0.0F, 1.0F, 1.0F}};
    bool flip_h = false;
    bool flip_v = false;
    std::vector<EffectInstance> effects;
    std::vector<std::int64_t> beats;  // source ticks
    std::optional<Mask> mask;
    std::optional<ChromaKey> chroma_key;
    std::optional<StabilizeLevel> stabilize;
    std::optional<Filter> filter;
    std::optional<Lut> lut;
    ColorAdjustments adjust;
    std::optional<AnimationRef> animation_in;
    std::optional<AnimationRef> animation_out;
    std::optional<AnimationRef> animation_combo;
    std::optional<AudioRole> audio_role;
    std::optional<Replaceable> replaceable;
    bool text_editable = false;

    bool operator==(const Clip&) const = default;

    // A clip with the defaults of a new clip.
    [[nodiscard]] static Clip make(ClipId id, ClipSource content, core::TimeRange timeline);

    [[nodiscard]] bool is_media() const {
        return std::holds_alternative<clip_source::Media>(content);
    }
    [[nodiscard]] const clip_source::Media* media_source() const {
        return std::get_if<clip_source::Media>(&content);
    }
    [[nodiscard]] const Generator* generator() const { return std::get_if<Generator>(&content); }
    [[nodiscard]] Generator* generator() { return std::get_if<Generator>(&content); }

    // One mask parameter through a look address. The value is checked before
    // the mask's presence; nothing changes on failure.
    [[nodiscard]] static std::expected<void, ModelError> set_mask_param(
        std::optional<Mask>& mask, LookParam param, const ParamValue& value);
    [[nodiscard]] static std::expected<void, ModelError> set_mask_param_keyframe(
        std::optional<Mask>& mask, LookParam param, std::int64_t tick, const ParamValue& value,
        Easing easing);
    [[nodiscard]] static std::expected<void, ModelError> remove_mask_param_keyframe(
        std::optional<Mask>& mask, LookParam param, std::int64_t tick);
};

}  // namespace tarvine::models
