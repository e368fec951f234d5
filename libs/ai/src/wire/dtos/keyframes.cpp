#include "tarvine/ai/wire/dtos/keyframes.hpp"

#include <iterator>

#include "tarvine/ai/wire/schema.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos::params {

namespace {

constexpr FieldDecl kBezierBody[] = {
    field<&WireEasing::Bezier::points>("points", "Control points `[x1, y1, x2, y2]`."),
};
constexpr RecordDecl kBezierBodyDecl{"Bezier", "", kBezierBody};

constexpr VariantDecl kEasings[] = {
    {.name = "linear"},  {.name = "ease_in"},    {.name = "ease_out"},   {.name = "ease_in_out"},
    {.name = "snappy"},  {.name = "overshoot"},  {.name = "anticipate"}, {.name = "hold"},
    {.name = "bezier", .fields = &kBezierBodyDecl},
};
static_assert(std::size(kEasings) == std::variant_size_v<decltype(WireEasing::value)>);

constexpr EnumDecl kEasing{
    .name = "WireEasing",
    .description = "Interpolation toward the next keyframe.\n\n"
                   "Named presets (`snappy` / `overshoot` / `anticipate`) encode as cubic\n"
                   "beziers in the engine. `hold` is step interpolation \u2014 the value stays at\n"
                   "this keyframe until the next one. `bezier` accepts raw CSS-style control\n"
                   "points `(x1, y1, x2, y2)` with `x` in `0..=1` (y may overshoot).",
    .variants = kEasings,
};

constexpr VariantDecl kEasingPresets[] = {{.name = "bounce_out"}, {.name = "elastic_out"}, {.name = "back_out"}};

constexpr EnumDecl kEasingPreset{
    .name = "WireEasingPreset",
    .description = "Multi-keyframe easing preset applied to the outgoing segment at `from_tick`.",
    .variants = kEasingPresets,
};

constexpr std::string_view kValue =
    "New value for scalar parameters. Ignored for position/vec2, color,\nand rect parameters.";
constexpr std::string_view kPosition =
    "New `[x, y]` for `position`, `anchor_point`, style `shadow_offset`,\n"
    "look `mask_center` / `mask_size`, or vec2 effect params. Ignored for\n"
    "scalar, color, and rect params.";
constexpr std::string_view kRgba =
    "New `[red, green, blue, alpha]` for shape, text, style, or effect\n"
    "color parameters. Ignored for scalar, vec2, and rect params.";
constexpr std::string_view kRect =
    "New `[x, y, w, h]` kept-region for `crop` (content fractions).\n"
    "Ignored for scalar, vec2, and color params.";

constexpr FieldDecl kSetParamKeyframe[] = {
    field<&SetParamKeyframe::clip>("clip"),
    field<&SetParamKeyframe::param>("param"),
    field<&SetParamKeyframe::at>("at",
                                 "Timeline position of the keyframe, in seconds. Must fall inside the\nclip."),
    field<&SetParamKeyframe::value>("value", kValue),
    field<&SetParamKeyframe::position>("position", kPosition),
    field<&SetParamKeyframe::rgba>("rgba", kRgba),
    field<&SetParamKeyframe::rect>("rect", kRect),
    field<&SetParamKeyframe::easing>("easing", "Interpolation toward the next keyframe. Defaults to linear."),
    field<&SetParamKeyframe::tangent_out>(
        "tangent_out",
        "Outgoing spatial bezier handle for a **position** motion path. Offset from this keyframe's value, in "
        "canvas\nfractions. Ignored / rejected on non-position params. Pair with\n"
        "`tangent_in` on the next keyframe to shape the segment."),
    field<&SetParamKeyframe::tangent_in>("tangent_in",
                                         "Incoming spatial bezier handle for a **position** motion path.\n"
                                         "Offset from this keyframe's value, in canvas fractions. Position\n"
                                         "only; see `tangent_out`."),
};

constexpr FieldDecl kRemoveParamKeyframe[] = {
    field<&RemoveParamKeyframe::clip>("clip"),
    field<&RemoveParamKeyframe::param>("param"),
    field<&RemoveParamKeyframe::at>("at", "Timeline position of the keyframe to remove, in seconds."),
};

constexpr FieldDecl kSetParamConstant[] = {
    field<&SetParamConstant::clip>("clip"),         field<&SetParamConstant::param>("param"),
    field<&SetParamConstant::value>("value", kValue), field<&SetParamConstant::position>("position", kPosition),
    field<&SetParamConstant::rgba>("rgba", kRgba),  field<&SetParamConstant::rect>("rect", kRect),
};

constexpr FieldDecl kApplyEasingPreset[] = {
    field<&ApplyEasingPreset::clip>("clip"),
    field<&ApplyEasingPreset::param>("param"),
    field<&ApplyEasingPreset::from_tick>("from_tick",
                                         "Timeline position of the departing keyframe, in seconds. Must have a\n"
                                         "following keyframe on the same param."),
    field<&ApplyEasingPreset::preset>("preset"),
};

}  // namespace

const EnumDecl& WireEasing::declaration() { return kEasing; }

Decoded<WireEasing> WireEasing::deserialize(const Json& v) {
    auto value = decode_named_union<decltype(WireEasing::value)>(kEasing, v);
    if (!value) return std::unexpected(std::move(value.error()));
    return WireEasing{std::move(*value)};
}

Json WireEasing::json_schema(SchemaGenerator& g) { return g.enum_subschema(kEasing); }

const EnumDecl& enum_declaration(WireEasingPreset) { return kEasingPreset; }

const RecordDecl& SetParamKeyframe::declaration() {
    static constexpr RecordDecl d{"SetParamKeyframe",
                                  "Add or replace a keyframe on one animatable clip property, making the\n"
                                  "property animate over time. The first keyframe on a property turns its\n"
                                  "fixed value into a curve.",
                                  kSetParamKeyframe};
    return d;
}
Decoded<SetParamKeyframe> SetParamKeyframe::deserialize(const Json& v) { return decode_record<SetParamKeyframe>(v); }

const RecordDecl& RemoveParamKeyframe::declaration() {
    static constexpr RecordDecl d{"RemoveParamKeyframe",
                                  "Remove the keyframe at exactly a timeline position on one property.\n"
                                  "Removing the last keyframe freezes the property at that value.",
                                  kRemoveParamKeyframe};
    return d;
}
Decoded<RemoveParamKeyframe> RemoveParamKeyframe::deserialize(const Json& v) {
    return decode_record<RemoveParamKeyframe>(v);
}

const RecordDecl& SetParamConstant::declaration() {
    static constexpr RecordDecl d{"SetParamConstant",
                                  "Set one animatable property to a fixed value, removing all its\n"
                                  "keyframes (stops the animation).",
                                  kSetParamConstant};
    return d;
}
Decoded<SetParamConstant> SetParamConstant::deserialize(const Json& v) { return decode_record<SetParamConstant>(v); }

const RecordDecl& ApplyEasingPreset::declaration() {
    static constexpr RecordDecl d{"ApplyEasingPreset",
                                  "Expand the keyframe segment leaving `from_tick` into a bounce / elastic /\n"
                                  "back approximation (multiple keyframes). Scalar and vec2 params only.",
                                  kApplyEasingPreset};
    return d;
}
Decoded<ApplyEasingPreset> ApplyEasingPreset::deserialize(const Json& v) {
    return decode_record<ApplyEasingPreset>(v);
}

}  // namespace tarvine::ai::wire::dtos::params
