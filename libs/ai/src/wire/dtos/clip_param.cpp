#include "tarvine/ai/wire/dtos/clip_param.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

#include "tarvine/ai/wire/schema.hpp"
#include "tarvine/ai/wire/wire_type.hpp"
#include "tarvine/models/persist/debug_text.hpp"

namespace tarvine::ai::wire::dtos::params {

namespace {

using enum WireValueKind;

// One row per property: what the model writes, how messages name it and
// which value argument carries its value.
struct ParamName {
    std::string_view wire;
    std::string_view display;
    WireValueKind kind;
};

template <std::size_t N>
constexpr std::array<VariantDecl, N> variants_of(const ParamName (&rows)[N]) {
    std::array<VariantDecl, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = VariantDecl{.name = rows[i].wire};
    return out;
}

constexpr ParamName kTextParams[] = {
    {"size", "Size", Scalar},
    {"fill", "Fill", Colour},
    {"letter_spacing", "LetterSpacing", Scalar},
    {"line_spacing", "LineSpacing", Scalar},
    {"stroke_width", "StrokeWidth", Scalar},
    {"stroke_color", "StrokeColor", Colour},
    {"shadow_blur", "ShadowBlur", Scalar},
    {"shadow_distance", "ShadowDistance", Scalar},
    {"shadow_color", "ShadowColor", Colour},
    {"background_color", "BackgroundColor", Colour},
    {"background_radius", "BackgroundRadius", Scalar},
};

// The look variant's description calls these scalars; the mask's centre and
// size are pairs all the same.
constexpr ParamName kLookParams[] = {
    {"filter_intensity", "FilterIntensity", Scalar},
    {"lut_intensity", "LutIntensity", Scalar},
    {"adjust_brightness", "AdjustBrightness", Scalar},
    {"adjust_contrast", "AdjustContrast", Scalar},
    {"adjust_saturation", "AdjustSaturation", Scalar},
    {"adjust_exposure", "AdjustExposure", Scalar},
    {"adjust_temperature", "AdjustTemperature", Scalar},
    {"adjust_tint", "AdjustTint", Scalar},
    {"adjust_hue", "AdjustHue", Scalar},
    {"adjust_highlights", "AdjustHighlights", Scalar},
    {"adjust_shadows", "AdjustShadows", Scalar},
    {"adjust_sharpness", "AdjustSharpness", Scalar},
    {"adjust_vignette", "AdjustVignette", Scalar},
    {"mask_feather", "MaskFeather", Scalar},
    {"mask_center", "MaskCenter", Vec2},
    {"mask_size", "MaskSize", Vec2},
    {"mask_rotation", "MaskRotation", Scalar},
    {"mask_roundness", "MaskRoundness", Scalar},
    {"chroma_strength", "ChromaStrength", Scalar},
    {"chroma_shadow", "ChromaShadow", Scalar},
};

constexpr ParamName kStyleParams[] = {
    {"shadow_color", "ShadowColor", Colour},
    {"shadow_offset", "ShadowOffset", Vec2},
    {"shadow_blur", "ShadowBlur", Scalar},
    {"glow_color", "GlowColor", Colour},
    {"glow_radius", "GlowRadius", Scalar},
    {"glow_intensity", "GlowIntensity", Scalar},
    {"outline_color", "OutlineColor", Colour},
    {"outline_width", "OutlineWidth", Scalar},
    {"background_color", "BackgroundColor", Colour},
    {"background_padding", "BackgroundPadding", Scalar},
    {"background_radius", "BackgroundRadius", Scalar},
};

constexpr ParamName kShapeParams[] = {
    {"width", "Width", Scalar},
    {"height", "Height", Scalar},
    {"corner_radius", "CornerRadius", Scalar},
    {"inner_ratio", "InnerRatio", Scalar},
    {"fill", "Fill", Colour},
    {"stroke_color", "StrokeColor", Colour},
    {"stroke_width", "StrokeWidth", Scalar},
};

constexpr auto kTextVariants = variants_of(kTextParams);
constexpr auto kLookVariants = variants_of(kLookParams);
constexpr auto kStyleVariants = variants_of(kStyleParams);
constexpr auto kShapeVariants = variants_of(kShapeParams);

constexpr EnumDecl kTextParam{
    .name = "WireTextParam",
    .description = "Animatable visual-style properties of a generated text clip.",
    .variants = kTextVariants,
};
constexpr EnumDecl kLookParam{
    .name = "WireLookParam",
    .description = "Animatable properties of a clip's color look / mask.\n\n"
                   "`mask_center` / `mask_size` carry vec2 values; the rest are scalars.",
    .variants = kLookVariants,
};
constexpr EnumDecl kStyleParam{
    .name = "WireStyleParam",
    .description = "Animatable properties of a clip's layer-quad styles.",
    .variants = kStyleVariants,
};
constexpr EnumDecl kShapeParam{
    .name = "WireShapeParam",
    .description = "Animatable properties of a generated shape clip.",
    .variants = kShapeVariants,
};

template <class E, std::size_t N>
const ParamName& row(const ParamName (&rows)[N], E e) {
    return rows[static_cast<std::size_t>(e)];
}

// The bodies of the five families: each reads its own keys and skips others.
constexpr FieldDecl kEffectBody[] = {field<&WireClipParam::Effect::index>("index"),
                                     field<&WireClipParam::Effect::param>("param")};
constexpr FieldDecl kShapeBody[] = {field<&WireClipParam::Shape::param>("param")};
constexpr FieldDecl kTextBody[] = {field<&WireClipParam::Text::param>("param")};
constexpr FieldDecl kLookBody[] = {field<&WireClipParam::Look::param>("param")};
constexpr FieldDecl kStyleBody[] = {field<&WireClipParam::Style::param>("param")};

constexpr RecordDecl kEffectBodyDecl{"Effect", "", kEffectBody};
constexpr RecordDecl kShapeBodyDecl{"Shape", "", kShapeBody};
constexpr RecordDecl kTextBodyDecl{"Text", "", kTextBody};
constexpr RecordDecl kLookBodyDecl{"Look", "", kLookBody};
constexpr RecordDecl kStyleBodyDecl{"Style", "", kStyleBody};

struct ClipParamRow {
    VariantDecl variant;
    std::string_view display;
    // None for a family: the body's property tells.
    std::optional<WireValueKind> kind;
};

constexpr ClipParamRow kClipParams[] = {
    {{.name = "position",
      .description = "Canvas placement of the content center (vec2: use the `position`\nargument, not `value`)."},
     "Position", Vec2},
    {{.name = "anchor_point",
      .description = "Canvas point around which the clip scales and rotates (vec2: use the\n"
                     "`position` argument, not `value`)."},
     "AnchorPoint", Vec2},
    {{.name = "scale",
      .description = "Scale (1.0 = fit inside the canvas). Use `value` for a uniform number\n"
                     "or `position` as `[x, y]` for per-axis."},
     "Scale", ScalarOrVec2},
    {{.name = "rotation", .description = "Clockwise rotation in degrees."}, "Rotation", Scalar},
    {{.name = "opacity", .description = "Layer opacity 0.0\u20131.0."}, "Opacity", Scalar},
    {{.name = "crop",
      .description = "Kept-region crop window as content fractions (rect: use the `rect`\n"
                     "argument `[x, y, w, h]`, not `value`). Visual clips only."},
     "Crop", Rect},
    {{.name = "volume",
      .description = "Audio gain envelope (0.0 = mute, 1.0 = unchanged, up to 10.0 boost).\n"
                     "Keyframing it draws volume automation; this is how you fade audio in\n"
                     "or out over time or duck music under a voice. Media-backed clips only."},
     "Volume", Scalar},
    {{.name = "pan",
      .description = "Stereo pan envelope (\u22121.0 = full left, 0.0 = center, +1.0 = full\n"
                     "right). Keyframing it draws balance automation. Media-backed clips\n"
                     "only (including video clips with sound \u2014 same target rule as volume)."},
     "Pan", Scalar},
    {{.name = "speed",
      .description = "Playback-rate ramp (scalar: 1.0 = normal speed). Media-backed clips\n"
                     "only; keyframes use normalized positions within the clip."},
     "Speed", Scalar},
    {{.name = "effect",
      .description = "A parameter of an effect already on the clip. `index` is the\n"
                     "effect-chain position and `param` is its catalog name, as in\n"
                     "`set_effect_param`. Use `value` for scalars, `position` for vec2\n"
                     "params, and `rgba` for color params.",
      .fields = &kEffectBodyDecl},
     "Effect", FromCatalog},
    {{.name = "shape", .description = "A visual property of a generated shape clip.", .fields = &kShapeBodyDecl},
     "Shape", std::nullopt},
    {{.name = "text", .description = "A visual style property of a generated text clip.", .fields = &kTextBodyDecl},
     "Text", std::nullopt},
    {{.name = "look", .description = "A scalar property of the clip's color look.", .fields = &kLookBodyDecl},
     "Look", std::nullopt},
    {{.name = "style",
      .description = "A property of the clip's layer-quad styles (shadow/glow/outline/\n"
                     "background). Color params use `rgba`; `shadow_offset` uses\n"
                     "`position`; the rest use scalar `value`.",
      .fields = &kStyleBodyDecl},
     "Style", std::nullopt},
};

static_assert(std::size(kClipParams) == std::variant_size_v<decltype(WireClipParam::value)>);

constexpr auto kClipParamVariants = [] {
    std::array<VariantDecl, std::size(kClipParams)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kClipParams[i].variant;
    return out;
}();

constexpr EnumDecl kClipParam{
    .name = "WireClipParam",
    .description = "An animatable clip property the keyframe commands can address.",
    .variants = kClipParamVariants,
};

}  // namespace

const EnumDecl& enum_declaration(WireTextParam) { return kTextParam; }
const EnumDecl& enum_declaration(WireLookParam) { return kLookParam; }
const EnumDecl& enum_declaration(WireStyleParam) { return kStyleParam; }
const EnumDecl& enum_declaration(WireShapeParam) { return kShapeParam; }

std::string_view display_name(WireTextParam p) { return row(kTextParams, p).display; }
std::string_view display_name(WireLookParam p) { return row(kLookParams, p).display; }
std::string_view display_name(WireStyleParam p) { return row(kStyleParams, p).display; }
std::string_view display_name(WireShapeParam p) { return row(kShapeParams, p).display; }

WireValueKind value_kind(WireTextParam p) { return row(kTextParams, p).kind; }
WireValueKind value_kind(WireLookParam p) { return row(kLookParams, p).kind; }
WireValueKind value_kind(WireStyleParam p) { return row(kStyleParams, p).kind; }
WireValueKind value_kind(WireShapeParam p) { return row(kShapeParams, p).kind; }

const EnumDecl& WireClipParam::declaration() { return kClipParam; }

Decoded<WireClipParam> WireClipParam::deserialize(const Json& v) {
    auto value = decode_named_union<decltype(WireClipParam::value)>(kClipParam, v);
    if (!value) return std::unexpected(std::move(value.error()));
    return WireClipParam{std::move(*value)};
}

Json WireClipParam::json_schema(SchemaGenerator& g) { return g.enum_subschema(kClipParam); }

std::string_view display_name(const WireClipParam& p) { return kClipParams[p.value.index()].display; }

std::string display_text(const WireClipParam& p) {
    const std::string_view name = display_name(p);
    return std::visit(
        [&](const auto& body) -> std::string {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, WireClipParam::Effect>) {
                return fmt::format("{} {{ index: {}, param: {} }}", name, body.index,
                                   models::persist::debug_quoted(body.param));
            } else if constexpr (requires { body.param; }) {
                return fmt::format("{} {{ param: {} }}", name, display_name(body.param));
            } else {
                return std::string(name);
            }
        },
        p.value);
}

WireValueKind value_kind(const WireClipParam& p) {
    return std::visit(
        [&](const auto& body) -> WireValueKind {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (!std::is_same_v<Body, WireClipParam::Effect> && requires { body.param; }) {
                return value_kind(body.param);
            } else {
                return *kClipParams[p.value.index()].kind;
            }
        },
        p.value);
}

}  // namespace tarvine::ai::wire::dtos::params
