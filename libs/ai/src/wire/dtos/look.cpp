#include "tarvine/ai/wire/dtos/look.hpp"

#include "tarvine/ai/wire/schema.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::look {

namespace {

constexpr VariantDecl kMaskKinds[] = {{.name = "linear"}, {.name = "mirror"}, {.name = "circle"},
                                      {.name = "rectangle"}, {.name = "heart"}, {.name = "star"}};
constexpr EnumDecl kMaskKind{
    .name = "WireMaskKind",
    .description = "Mask shape kinds (mask presets).",
    .variants = kMaskKinds,
};

constexpr VariantDecl kStabilizeLevels[] = {{.name = "recommended"}, {.name = "smooth"}, {.name = "max_smooth"}};
constexpr EnumDecl kStabilizeLevel{
    .name = "WireStabilizeLevel",
    .description = "Stabilization strength presets (stabilize).",
    .variants = kStabilizeLevels,
};

constexpr VariantDecl kBlendModes[] = {
    {.name = "normal"},      {.name = "darken"},     {.name = "multiply"},   {.name = "color_burn"},
    {.name = "lighten"},     {.name = "screen"},     {.name = "color_dodge"}, {.name = "add"},
    {.name = "overlay"},     {.name = "soft_light"}, {.name = "hard_light"}, {.name = "difference"},
    {.name = "exclusion"},
};
constexpr EnumDecl kBlendMode{
    .name = "WireBlendMode",
    .description = "How a visual clip composites over the stack below (\"Blend\").",
    .variants = kBlendModes,
};

constexpr VariantDecl kAudioRoles[] = {{.name = "music"}, {.name = "sfx"}, {.name = "voiceover"},
                                       {.name = "extracted"}};
constexpr EnumDecl kAudioRole{
    .name = "WireAudioRole",
    .description = "Audio role tags for clips on audio tracks.",
    .variants = kAudioRoles,
};

constexpr VariantDecl kAnimationSlots[] = {{.name = "in"}, {.name = "out"}, {.name = "combo"}};
constexpr EnumDecl kAnimationSlot{
    .name = "WireAnimationSlot",
    .description = "Animation slot (In / Out / Combo tabs).",
    .variants = kAnimationSlots,
};

constexpr FieldDecl kWireMask[] = {
    field<&WireMask::kind>("kind"),
    field<&WireMask::feather>("feather", "Edge softness, 0 (hard) \u2026 1 (fully feathered). Defaults to 0."),
    field<&WireMask::invert>("invert", "Keep the outside instead of the inside."),
    field<&WireMask::center>("center",
                             "Mask center offset from the layer center, as fractions of the layer\n"
                             "size per axis (`[0,0]` = centered, `[0.5,0]` = right edge). Omitted\n"
                             "uses the default (`[0,0]`)."),
    field<&WireMask::size>("size",
                           "Mask size as fractions of the layer size per axis (`[1,1]` covers the\n"
                           "layer). Omitted uses the default (`[1,1]`)."),
    field<&WireMask::rotation>("rotation",
                               "Mask rotation in degrees, clockwise about the mask center. Omitted\n"
                               "uses the default (`0`)."),
    field<&WireMask::roundness>("roundness",
                                "Rectangle corner rounding, `0` (sharp) \u2026 `1` (fully round). Ignored\n"
                                "by other kinds. Omitted uses the default (`0`)."),
};

constexpr FieldDecl kWireChromaKey[] = {
    field<&WireChromaKey::rgb>("rgb", "Key color as `[red, green, blue]`, each 0-255."),
    field<&WireChromaKey::strength>("strength", "Keying strength (tolerance), 0 \u2026 1. Defaults to 0."),
    field<&WireChromaKey::shadow>("shadow", "Shadow retention, 0 \u2026 1. Defaults to 0."),
};

constexpr FieldDecl kWireFilter[] = {
    field<&WireFilter::id>("id", "Catalog id (e.g. \"vivid\", \"warm\", \"noir\")."),
    field<&WireFilter::intensity>("intensity",
                                  "Blend of the graded result over the original, 0 \u2026 1. Defaults to 0.8."),
};

// The setting of a set-or-clear tool may be null but holds its place in the
// array form.
constexpr FieldDecl kSetClipMask[] = {
    field<&SetClipMask::clip>("clip"),
    field<&SetClipMask::mask>("mask", "Mask to apply. `null` clears the mask.").may_be_null(),
};

constexpr FieldDecl kSetClipChroma[] = {
    field<&SetClipChroma::clip>("clip"),
    field<&SetClipChroma::chroma>("chroma", "Chroma settings. `null` clears chroma key.").may_be_null(),
};

constexpr FieldDecl kSetClipStabilize[] = {
    field<&SetClipStabilize::clip>("clip"),
    field<&SetClipStabilize::level>("level", "Stabilization preset. `null` clears stabilization.").may_be_null(),
};

constexpr FieldDecl kSetClipFilter[] = {
    field<&SetClipFilter::clip>("clip"),
    field<&SetClipFilter::filter>("filter", "Filter preset. `null` clears the filter.").may_be_null(),
};

constexpr FieldDecl kSetClipBlendMode[] = {
    field<&SetClipBlendMode::clip>("clip", "Target clip id."),
    field<&SetClipBlendMode::mode>("mode",
                                   "Blend mode id: normal, darken, multiply, color_burn, lighten,\n"
                                   "screen, color_dodge, add, overlay, soft_light, hard_light,\n"
                                   "difference, exclusion."),
};

constexpr FieldDecl kSetMotionBlur[] = {
    field<&SetMotionBlur::clip>("clip", "Target clip id."),
    field<&SetMotionBlur::enabled>("enabled", "When false, supersampling is skipped entirely."),
    field<&SetMotionBlur::shutter_deg>("shutter_deg",
                                       "Shutter angle in degrees (`0..=720`). `360` = full frame interval.\n"
                                       "`0` disables even when enabled. Omit to keep the current value."),
    field<&SetMotionBlur::samples>("samples",
                                   "Sub-frame sample count (`2..=32`; render clamps to `2..=16`). Omit to\n"
                                   "keep the current value."),
};

constexpr FieldDecl kSetAudioRole[] = {
    field<&SetAudioRole::clip>("clip"),
    field<&SetAudioRole::role>("role", "Role to apply. `null` clears the tag.").may_be_null(),
};

constexpr FieldDecl kWireLayerShadow[] = {
    field<&WireLayerShadow::rgba>("rgba"),
    field<&WireLayerShadow::offset>("offset", "Offset in reference pixels (`+x` right, `+y` down)."),
    field<&WireLayerShadow::blur>("blur", "Blur radius in reference pixels (`>= 0`)."),
};

constexpr FieldDecl kWireLayerGlow[] = {
    field<&WireLayerGlow::rgba>("rgba"),
    field<&WireLayerGlow::radius>("radius", "Glow radius in reference pixels (`>= 0`)."),
    field<&WireLayerGlow::intensity>("intensity", "Strength multiplier, `0` \u2026 `4`."),
};

constexpr FieldDecl kWireLayerOutline[] = {
    field<&WireLayerOutline::rgba>("rgba"),
    field<&WireLayerOutline::width>("width", "Outline width in reference pixels (`>= 0`)."),
};

constexpr FieldDecl kWireLayerBackground[] = {
    field<&WireLayerBackground::rgba>("rgba"),
    field<&WireLayerBackground::padding>("padding", "Padding around the alpha bounds in reference pixels (`>= 0`)."),
    field<&WireLayerBackground::radius>("radius", "Corner radius in reference pixels (`>= 0`)."),
};

// The blocks carry no descriptions of their own here, so each shows its
// record's.
constexpr FieldDecl kWireLayerStyles[] = {
    field<&WireLayerStyles::shadow>("shadow"),
    field<&WireLayerStyles::glow>("glow"),
    field<&WireLayerStyles::outline>("outline"),
    field<&WireLayerStyles::background>("background"),
};

constexpr FieldDecl kSetClipLayerStyles[] = {
    field<&SetClipLayerStyles::clip>("clip", "Target clip id."),
    field<&SetClipLayerStyles::styles>("styles", "Style blocks to install. Omitted blocks are removed."),
};

constexpr FieldDecl kSetClipAdjustments[] = {
    field<&SetClipAdjustments::clip>("clip"),
    field<&SetClipAdjustments::brightness>("brightness"),
    field<&SetClipAdjustments::contrast>("contrast"),
    field<&SetClipAdjustments::saturation>("saturation"),
    field<&SetClipAdjustments::exposure>("exposure"),
    field<&SetClipAdjustments::temperature>("temperature"),
    field<&SetClipAdjustments::tint>("tint", "Green (\u2212) \u2194 magenta (+)."),
    field<&SetClipAdjustments::hue>("hue", "Hue rotation; \u00b11 \u2192 \u00b130\u00b0."),
    field<&SetClipAdjustments::highlights>("highlights"),
    field<&SetClipAdjustments::shadows>("shadows"),
    field<&SetClipAdjustments::sharpness>("sharpness", "Unsharp-mask strength (`0..=1`)."),
    field<&SetClipAdjustments::vignette>("vignette", "Radial darkening (`0..=1`)."),
};

// `animation` must hold its place in the array form, where null clears the
// slot; the object form may leave it out.
constexpr FieldDecl kSetClipAnimation[] = {
    field<&SetClipAnimation::clip>("clip"),
    field<&SetClipAnimation::slot>("slot", "Which animation slot to set."),
    field<&SetClipAnimation::animation>("animation",
                                        "Catalog animation id (e.g. \"fade_in\", \"pulse\"). `null` clears the slot.")
        .may_be_null(),
    field<&SetClipAnimation::speed>("speed",
                                    "Playback rate of the entrance/exit window or combo period (`1` = catalog).\n"
                                    "Omit or `null` for the default. Range `0.25..=4`."),
    field<&SetClipAnimation::intensity>("intensity",
                                        "Magnitude of motion / opacity swing (`1` = catalog, `0` = none).\n"
                                        "Omit or `null` for the default. Range `0..=2`."),
    field<&SetClipAnimation::stagger>("stagger",
                                      "Per-character stagger stretch (`1` = catalog). Text presets only.\n"
                                      "Omit or `null` for the default. Range `0..=2`."),
};

}  // namespace

const EnumDecl& enum_declaration(WireMaskKind) { return kMaskKind; }
const EnumDecl& enum_declaration(WireStabilizeLevel) { return kStabilizeLevel; }
const EnumDecl& enum_declaration(WireBlendMode) { return kBlendMode; }
const EnumDecl& enum_declaration(WireAudioRole) { return kAudioRole; }
const EnumDecl& enum_declaration(WireAnimationSlot) { return kAnimationSlot; }

const RecordDecl& WireMask::declaration() {
    static constexpr RecordDecl d{"WireMask", "A shaped alpha mask on a media-backed visual clip.", kWireMask};
    return d;
}
Decoded<WireMask> WireMask::deserialize(const Json& v) { return decode_record<WireMask>(v); }

const RecordDecl& WireChromaKey::declaration() {
    static constexpr RecordDecl d{"WireChromaKey", "Chroma key settings for green-screen style removal.",
                                  kWireChromaKey};
    return d;
}
Decoded<WireChromaKey> WireChromaKey::deserialize(const Json& v) { return decode_record<WireChromaKey>(v); }

const RecordDecl& WireFilter::declaration() {
    static constexpr RecordDecl d{"WireFilter", "A color-grade filter preset and blend intensity.", kWireFilter};
    return d;
}
Decoded<WireFilter> WireFilter::deserialize(const Json& v) { return decode_record<WireFilter>(v); }

const RecordDecl& SetClipMask::declaration() {
    static constexpr RecordDecl d{"SetClipMask", "Set (or clear) a per-clip mask on a media-backed visual clip.",
                                  kSetClipMask};
    return d;
}
Decoded<SetClipMask> SetClipMask::deserialize(const Json& v) { return decode_record<SetClipMask>(v); }

const RecordDecl& SetClipChroma::declaration() {
    static constexpr RecordDecl d{"SetClipChroma", "Set (or clear) chroma keying on a media-backed visual clip.",
                                  kSetClipChroma};
    return d;
}
Decoded<SetClipChroma> SetClipChroma::deserialize(const Json& v) { return decode_record<SetClipChroma>(v); }

const RecordDecl& SetClipStabilize::declaration() {
    static constexpr RecordDecl d{"SetClipStabilize",
                                  "Set (or clear) video stabilization on a media-backed video clip (not stills).",
                                  kSetClipStabilize};
    return d;
}
Decoded<SetClipStabilize> SetClipStabilize::deserialize(const Json& v) { return decode_record<SetClipStabilize>(v); }

const RecordDecl& SetClipFilter::declaration() {
    static constexpr RecordDecl d{"SetClipFilter", "Set (or clear) a color-grade filter preset on any visual clip.",
                                  kSetClipFilter};
    return d;
}
Decoded<SetClipFilter> SetClipFilter::deserialize(const Json& v) { return decode_record<SetClipFilter>(v); }

const RecordDecl& SetClipBlendMode::declaration() {
    static constexpr RecordDecl d{"SetClipBlendMode",
                                  "Set how a clip composites over the stack below (\"Blend\").", kSetClipBlendMode,
                                  true};
    return d;
}
Decoded<SetClipBlendMode> SetClipBlendMode::deserialize(const Json& v) { return decode_record<SetClipBlendMode>(v); }

const RecordDecl& SetMotionBlur::declaration() {
    static constexpr RecordDecl d{"SetMotionBlur",
                                  "Set per-clip transform motion blur (temporal supersampling). Plain values\n"
                                  "\u2014 not animatable. Omitted `shutter_deg` / `samples` keep the clip's\n"
                                  "current values (or model defaults when first enabling).",
                                  kSetMotionBlur, true};
    return d;
}
Decoded<SetMotionBlur> SetMotionBlur::deserialize(const Json& v) { return decode_record<SetMotionBlur>(v); }

const RecordDecl& SetAudioRole::declaration() {
    static constexpr RecordDecl d{
        "SetAudioRole", "Tag (or untag) what an audio-lane clip is (music / sfx / voiceover / extracted).",
        kSetAudioRole};
    return d;
}
Decoded<SetAudioRole> SetAudioRole::deserialize(const Json& v) { return decode_record<SetAudioRole>(v); }

const RecordDecl& WireLayerShadow::declaration() {
    static constexpr RecordDecl d{"WireLayerShadow",
                                  "Drop shadow drawn from the layer's alpha. Lengths are reference pixels\n"
                                  "(1080p baseline); color is RGBA 0\u2013255.",
                                  kWireLayerShadow, true};
    return d;
}
Decoded<WireLayerShadow> WireLayerShadow::deserialize(const Json& v) { return decode_record<WireLayerShadow>(v); }

const RecordDecl& WireLayerGlow::declaration() {
    static constexpr RecordDecl d{"WireLayerGlow", "Soft glow bloom drawn from the layer's alpha.", kWireLayerGlow,
                                  true};
    return d;
}
Decoded<WireLayerGlow> WireLayerGlow::deserialize(const Json& v) { return decode_record<WireLayerGlow>(v); }

const RecordDecl& WireLayerOutline::declaration() {
    static constexpr RecordDecl d{"WireLayerOutline", "Hard outline / stroke around the layer's alpha silhouette.",
                                  kWireLayerOutline, true};
    return d;
}
Decoded<WireLayerOutline> WireLayerOutline::deserialize(const Json& v) { return decode_record<WireLayerOutline>(v); }

const RecordDecl& WireLayerBackground::declaration() {
    static constexpr RecordDecl d{"WireLayerBackground",
                                  "Solid plate behind the layer (padded AABB of the alpha bounds).",
                                  kWireLayerBackground, true};
    return d;
}
Decoded<WireLayerBackground> WireLayerBackground::deserialize(const Json& v) {
    return decode_record<WireLayerBackground>(v);
}

const RecordDecl& WireLayerStyles::declaration() {
    static constexpr RecordDecl d{"WireLayerStyles",
                                  "Layer-quad styles (shadow/glow/outline/background) for any visual\n"
                                  "clip \u2014 distinct from text glyph treatments. Lengths are reference pixels\n"
                                  "(1080p baseline). Omitted blocks are removed; included blocks replace the\n"
                                  "previous block with the given constant values. Animate individual fields\n"
                                  "afterward with `set_param_keyframe` and style params.",
                                  kWireLayerStyles, true};
    return d;
}
Decoded<WireLayerStyles> WireLayerStyles::deserialize(const Json& v) { return decode_record<WireLayerStyles>(v); }

const RecordDecl& SetClipLayerStyles::declaration() {
    static constexpr RecordDecl d{"SetClipLayerStyles",
                                  "Replace a visual clip's layer styles (shadow/glow/outline/background).\n"
                                  "Pass an empty `styles` object to clear every block.",
                                  kSetClipLayerStyles, true};
    return d;
}
Decoded<SetClipLayerStyles> SetClipLayerStyles::deserialize(const Json& v) {
    return decode_record<SetClipLayerStyles>(v);
}

const RecordDecl& SetClipAdjustments::declaration() {
    static constexpr RecordDecl d{
        "SetClipAdjustments",
        "Set manual color adjustments (adjust) on any visual clip. Omitted\n"
        "sliders keep their current value; all-neutral clears the grade.\n\n"
        "Signed sliders (`brightness` \u2026 `shadows`) are `-1..=1`. `sharpness` and\n"
        "`vignette` are one-directional `0..=1` (softening / inverse vignette are\n"
        "not supported).",
        kSetClipAdjustments};
    return d;
}
Decoded<SetClipAdjustments> SetClipAdjustments::deserialize(const Json& v) {
    return decode_record<SetClipAdjustments>(v);
}

const RecordDecl& SetClipAnimation::declaration() {
    static constexpr RecordDecl d{"SetClipAnimation", "Set (or clear) a look animation preset on any visual clip.",
                                  kSetClipAnimation};
    return d;
}
Decoded<SetClipAnimation> SetClipAnimation::deserialize(const Json& v) { return decode_record<SetClipAnimation>(v); }

}  // namespace tarvine::ai::wire::dtos::look
