#include "tarvine/ai/wire/dtos/params.hpp"

#include "tarvine/ai/wire/schema.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::params {

namespace {

constexpr VariantDecl kScales[] = {
    {.name = "Uniform",
     .description = "Uniform scale on both axes (1.0 = aspect-fit / 100%).",
     .content_schema = &detail::schema_of<double>},
    {.name = "Axes",
     .description = "Per-axis scale `[x, y]`.",
     .content_schema = &detail::schema_of<std::array<double, 2>>},
};

constexpr EnumDecl kScale{
    .name = "WireScale",
    .description = "Per-axis clip scale on the wire: a bare number (uniform, legacy agents)\n"
                   "or `[x, y]` when split. Schema is `anyOf` number/array via untagged decoding.",
    .variants = kScales,
    .form = EnumForm::Untagged,
};

Decoded<WireScale> uniform_scale(const Json& v) {
    if (!v.is_number()) return std::unexpected(DecodeError{});
    return WireScale{WireScale::Uniform{v.get<double>()}};
}

Decoded<WireScale> axes_scale(const Json& v) {
    auto xy = WireType<std::array<double, 2>>::decode(v);
    if (!xy) return std::unexpected(std::move(xy.error()));
    return WireScale{WireScale::Axes{*xy}};
}

constexpr FieldDecl kSetClipSpeed[] = {
    field<&SetClipSpeed::clip>("clip", "The media clip to retime."),
    field<&SetClipSpeed::speed>("speed",
                                "Playback rate multiplier: 2.0 plays at double speed (half as long on\n"
                                "the timeline), 0.5 is half-speed slow motion. Allowed range 0.05 to\n"
                                "100. Omit to keep the current speed."),
    field<&SetClipSpeed::reversed>("reversed",
                                   "Play the clip's footage backwards. Omit to keep the current\n"
                                   "direction."),
};

// The preset names stand in the description only: the validator judges them.
constexpr FieldDecl kSetSpeedCurve[] = {
    field<&SetSpeedCurve::clip>("clip", "The media clip to ramp."),
    field<&SetSpeedCurve::preset>(
        "preset",
        "Named ramp preset: \"ramp_up\" (slow\u2192fast), \"ramp_down\" (fast\u2192slow),\n"
        "\"montage\" (fast/slow/fast), \"hero\" (dip to slow-mo on the action),\n"
        "\"bullet\" (fast / hard slow / fast). Omit or set null to clear the ramp\n"
        "back to a constant speed."),
};

constexpr FieldDecl kSetClipPitch[] = {
    field<&SetClipPitch::clip>("clip", "The media clip whose pitch handling to set."),
    field<&SetClipPitch::preserve_pitch>("preserve_pitch",
                                         "True keeps the original pitch (time-stretch); false lets the pitch\n"
                                         "follow the playback speed."),
};

constexpr FieldDecl kSetClipAudio[] = {
    field<&SetClipAudio::clip>("clip", "The media clip to adjust \u2014 a video clip with sound, or an audio clip."),
    field<&SetClipAudio::volume>("volume",
                                 "Gain multiplier: 0.0 mutes, 1.0 keeps the recorded level, up to a\n"
                                 "maximum of 10. Omit to keep the current volume."),
    field<&SetClipAudio::fade_in>("fade_in",
                                  "Fade-in duration in seconds from the clip's start (0 removes the\n"
                                  "fade). Omit to keep the current fade-in."),
    field<&SetClipAudio::fade_out>("fade_out",
                                   "Fade-out duration in seconds ending at the clip's end (0 removes the\n"
                                   "fade). Omit to keep the current fade-out."),
};

constexpr FieldDecl kSetDenoise[] = {
    field<&SetDenoise::clip>("clip", "The media clip to clean."),
    field<&SetDenoise::denoise>("denoise", "True turns noise reduction on, false off."),
};

constexpr FieldDecl kSetClipTransform[] = {
    field<&SetClipTransform::clip>("clip"),
    field<&SetClipTransform::position_x>("position_x",
                                         "Horizontal offset of the content center from the canvas center, as a\n"
                                         "fraction of canvas width (+ is right; 0.5 puts the center on the\n"
                                         "right edge)."),
    field<&SetClipTransform::position_y>("position_y",
                                         "Vertical offset of the content center from the canvas center, as a\n"
                                         "fraction of canvas height (+ is down)."),
    field<&SetClipTransform::anchor_x>("anchor_x",
                                       "Horizontal anchor within the content bounds (0 = left, 0.5 = center)."),
    field<&SetClipTransform::anchor_y>("anchor_y",
                                       "Vertical anchor within the content bounds (0 = top, 0.5 = center)."),
    field<&SetClipTransform::scale>("scale",
                                    "Scale: a number for uniform (1.0 = fit inside the canvas) or `[x, y]`\n"
                                    "for per-axis stretch."),
    field<&SetClipTransform::rotation>("rotation", "Clockwise rotation in degrees about the content center."),
    field<&SetClipTransform::opacity>("opacity", "Layer opacity, 0.0 (transparent) to 1.0 (opaque)."),
};

constexpr FieldDecl kSetClipCrop[] = {
    field<&SetClipCrop::clip>("clip"),
    field<&SetClipCrop::left>("left",
                              "Fraction of the frame width trimmed off the left edge (0\u20131). Omit\n"
                              "to keep the current value; 0 restores the edge."),
    field<&SetClipCrop::top>("top", "Fraction of the frame height trimmed off the top edge (0\u20131)."),
    field<&SetClipCrop::right>("right", "Fraction of the frame width trimmed off the right edge (0\u20131)."),
    field<&SetClipCrop::bottom>("bottom", "Fraction of the frame height trimmed off the bottom edge (0\u20131)."),
    field<&SetClipCrop::flip_h>("flip_h", "Mirror the content left-right. Omit to keep the current state."),
    field<&SetClipCrop::flip_v>("flip_v", "Mirror the content top-bottom. Omit to keep the current state."),
};

constexpr std::string_view kEffectIndex = "Index of the effect in the clip's chain (0 = first).";

constexpr FieldDecl kAddEffect[] = {
    field<&AddEffect::clip>("clip"),
    field<&AddEffect::effect>("effect", "Effect id from the catalog, e.g. `gaussian_blur` or `vignette`."),
};

constexpr FieldDecl kRemoveEffect[] = {
    field<&RemoveEffect::clip>("clip"),
    field<&RemoveEffect::index>("index", kEffectIndex),
};

constexpr FieldDecl kMoveEffect[] = {
    field<&MoveEffect::clip>("clip"),
    field<&MoveEffect::from_index>("from_index", "Current index of the effect to move (0 = first)."),
    field<&MoveEffect::to_index>("to_index", "Final index for the moved effect (0 = first)."),
};

constexpr FieldDecl kSetEffectParam[] = {
    field<&SetEffectParam::clip>("clip"),
    field<&SetEffectParam::index>("index", kEffectIndex),
    field<&SetEffectParam::param>("param",
                                  "Parameter name, e.g. `radius` (gaussian_blur) or `shadow_color` (duotone)."),
    field<&SetEffectParam::value>("value", "New scalar value. Required for scalar params; ignored for color/vec2."),
    field<&SetEffectParam::position>("position", "New `[x, y]` for vec2 effect params. Ignored for scalar and color."),
    field<&SetEffectParam::rgba>("rgba",
                                 "New `[red, green, blue, alpha]` for color effect params. Ignored for\n"
                                 "scalar and vec2."),
};

constexpr FieldDecl kAddTransition[] = {
    field<&AddTransition::clip>("clip"),
    field<&AddTransition::transition>("transition",
                                      "Transition id from the catalog, e.g. `crossfade` or `dip_to_black`."),
};

constexpr FieldDecl kRemoveTransition[] = {field<&RemoveTransition::clip>("clip")};

constexpr FieldDecl kSetTransition[] = {
    field<&SetTransition::clip>("clip"),
    field<&SetTransition::seconds>("seconds", "New window length in seconds (must be positive)."),
};

}  // namespace

const EnumDecl& WireScale::declaration() { return kScale; }

// The number is tried first, then the pair.
Decoded<WireScale> WireScale::deserialize(const Json& v) {
    return read_untagged<WireScale>(kScale.name, v, uniform_scale, axes_scale);
}

Json WireScale::json_schema(SchemaGenerator& g) { return g.enum_subschema(kScale); }

const RecordDecl& SetClipSpeed::declaration() {
    static constexpr RecordDecl d{
        "SetClipSpeed",
        "Change a media clip's constant playback speed and/or direction. The clip\n"
        "keeps its timeline start and source footage; its timeline length\n"
        "re-derives from the speed (a 2x clip takes half the time). Audio\n"
        "time-stretches to match (pitch preserved by default; see set_clip_pitch).\n"
        "Not valid for generated clips (text/solid/shape).",
        kSetClipSpeed};
    return d;
}
Decoded<SetClipSpeed> SetClipSpeed::deserialize(const Json& v) { return decode_record<SetClipSpeed>(v); }

const RecordDecl& SetSpeedCurve::declaration() {
    static constexpr RecordDecl d{
        "SetSpeedCurve",
        "Apply (or clear) a speed ramp on a media clip: its playback\n"
        "speed varies across its length following a named preset, instead of a\n"
        "single constant speed. The clip keeps its source footage; its timeline\n"
        "length re-derives from the ramp's average speed. The audio time-stretches\n"
        "along the ramp. Not valid for generated clips.",
        kSetSpeedCurve};
    return d;
}
Decoded<SetSpeedCurve> SetSpeedCurve::deserialize(const Json& v) { return decode_record<SetSpeedCurve>(v); }

const RecordDecl& SetClipPitch::declaration() {
    static constexpr RecordDecl d{
        "SetClipPitch",
        "Lock or unlock a retimed media clip's pitch (\"pitch\" switch). When\n"
        "preserved (the default), the audio time-stretches and keeps its original\n"
        "pitch; when not, pitch rides the playback speed \u2014 the \"chipmunk\" effect on\n"
        "a sped-up clip, a deep growl on a slowed one. Only affects sound on a\n"
        "retimed clip (a speed change, reverse, or ramp). Not valid for generated\n"
        "clips.",
        kSetClipPitch};
    return d;
}
Decoded<SetClipPitch> SetClipPitch::deserialize(const Json& v) { return decode_record<SetClipPitch>(v); }

const RecordDecl& SetClipAudio::declaration() {
    static constexpr RecordDecl d{
        "SetClipAudio",
        "Set a clip's audio mix: a constant volume gain plus linear fade-in/out\n"
        "ramps. Volume 1.0 is unchanged, 0.0 mutes, 2.0 doubles (max 10). Fades\n"
        "are seconds of ramp at the clip's head/tail. A video clip keeps its own\n"
        "sound, so target it directly; only when a clip's audio was separated onto a\n"
        "linked audio lane do you target that clip instead.",
        kSetClipAudio};
    return d;
}
Decoded<SetClipAudio> SetClipAudio::deserialize(const Json& v) { return decode_record<SetClipAudio>(v); }

const RecordDecl& SetDenoise::declaration() {
    static constexpr RecordDecl d{
        "SetDenoise",
        "Turn noise reduction on or off for a media clip (\"Reduce noise\").\n"
        "Runs the clip's audio through a speech-preserving denoiser that suppresses\n"
        "steady background noise \u2014 fan hum, hiss, air-conditioning, room tone \u2014 while\n"
        "keeping voice. Best on clips with a constant background drone. A video clip\n"
        "keeps its own sound, so target it directly; only when its audio was\n"
        "separated onto a linked audio lane do you target that clip instead. Not\n"
        "valid for generated clips.",
        kSetDenoise};
    return d;
}
Decoded<SetDenoise> SetDenoise::deserialize(const Json& v) { return decode_record<SetDenoise>(v); }

const RecordDecl& SetClipTransform::declaration() {
    static constexpr RecordDecl d{"SetClipTransform",
                                  "Change a clip's placement on the canvas. Omitted fields keep their\n"
                                  "current value. Rejected for clips on audio tracks.",
                                  kSetClipTransform};
    return d;
}
Decoded<SetClipTransform> SetClipTransform::deserialize(const Json& v) { return decode_record<SetClipTransform>(v); }

const RecordDecl& SetClipCrop::declaration() {
    static constexpr RecordDecl d{"SetClipCrop",
                                  "Crop a clip to a sub-region of its frame and/or mirror it. Crop values\n"
                                  "are the fractions trimmed off each edge (left 0.25 removes the left\n"
                                  "quarter); the kept region aspect-fits the canvas exactly like the full\n"
                                  "frame did, so cropping never moves the layer. Omitted fields keep\n"
                                  "their current value. Rejected for clips on audio tracks.",
                                  kSetClipCrop};
    return d;
}
Decoded<SetClipCrop> SetClipCrop::deserialize(const Json& v) { return decode_record<SetClipCrop>(v); }

const RecordDecl& AddEffect::declaration() {
    static constexpr RecordDecl d{"AddEffect",
                                  "Add a visual effect to the end of a clip's effect chain. Effects run on\n"
                                  "the placed layer before it composites, in chain order. Use\n"
                                  "`describe_project` to see a clip's current effects and their indices.\n"
                                  "Rejected for clips on audio tracks.",
                                  kAddEffect};
    return d;
}
Decoded<AddEffect> AddEffect::deserialize(const Json& v) { return decode_record<AddEffect>(v); }

const RecordDecl& RemoveEffect::declaration() {
    static constexpr RecordDecl d{"RemoveEffect",
                                  "Remove an effect from a clip's chain by its position (0 = the first\n"
                                  "effect). See `describe_project` for the current chain order.",
                                  kRemoveEffect};
    return d;
}
Decoded<RemoveEffect> RemoveEffect::deserialize(const Json& v) { return decode_record<RemoveEffect>(v); }

const RecordDecl& MoveEffect::declaration() {
    static constexpr RecordDecl d{"MoveEffect",
                                  "Reorder one effect within a clip's chain. Both indices address the current\n"
                                  "pre-move chain; `to_index` is the moved effect's final index after removal\n"
                                  "and insertion. Use `describe_project` to inspect the current order.",
                                  kMoveEffect};
    return d;
}
Decoded<MoveEffect> MoveEffect::deserialize(const Json& v) { return decode_record<MoveEffect>(v); }

const RecordDecl& SetEffectParam::declaration() {
    static constexpr RecordDecl d{"SetEffectParam",
                                  "Set one parameter of an effect already on a clip to a fixed value. The\n"
                                  "value is range-checked against the catalog. Use `value` for scalars,\n"
                                  "`position` for vec2 params (e.g. color_overlay `offset`), and `rgba` for\n"
                                  "color params (e.g. duotone `shadow_color`). Use `set_param_keyframe`\n"
                                  "with an effect param to animate it instead.",
                                  kSetEffectParam};
    return d;
}
Decoded<SetEffectParam> SetEffectParam::deserialize(const Json& v) { return decode_record<SetEffectParam>(v); }

const RecordDecl& AddTransition::declaration() {
    static constexpr RecordDecl d{"AddTransition",
                                  "Add a transition at the junction where `clip` abuts the next clip on its\n"
                                  "track. `clip` must butt directly against a following clip (same track, the\n"
                                  "next clip starts exactly where this one ends). Rejected for clips on audio\n"
                                  "tracks and clips with no abutting neighbor.",
                                  kAddTransition};
    return d;
}
Decoded<AddTransition> AddTransition::deserialize(const Json& v) { return decode_record<AddTransition>(v); }

const RecordDecl& RemoveTransition::declaration() {
    static constexpr RecordDecl d{"RemoveTransition",
                                  "Remove the transition at `clip`'s right junction. See `describe_project`\n"
                                  "for which clips currently carry one.",
                                  kRemoveTransition};
    return d;
}
Decoded<RemoveTransition> RemoveTransition::deserialize(const Json& v) { return decode_record<RemoveTransition>(v); }

const RecordDecl& SetTransition::declaration() {
    static constexpr RecordDecl d{"SetTransition",
                                  "Set the duration (in seconds) of the transition at `clip`'s right junction.\n"
                                  "The window is centered on the cut.",
                                  kSetTransition};
    return d;
}
Decoded<SetTransition> SetTransition::deserialize(const Json& v) { return decode_record<SetTransition>(v); }

}  // namespace tarvine::ai::wire::dtos::params
