#pragma once

// The selector by which the keyframe tools name one animatable property of
// a clip: a clip-level property by name ("opacity"), or a property of a
// family inside a single-key object ({"text": {"param": "fill"}},
// {"effect": {"index": 0, "param": "radius"}}). Each property tells which
// value argument carries its value, and how messages name it.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"
#include "tarvine/ai/wire/named_union.hpp"

namespace tarvine::ai::wire {
class SchemaGenerator;
}

namespace tarvine::ai::wire::dtos::params {

// Which value argument of the keyframe tools carries a property's value.
enum class WireValueKind : std::uint8_t {
    Scalar,        // `value`
    Vec2,          // `position`
    Colour,        // `rgba`
    Rect,          // `rect`
    ScalarOrVec2,  // `value` when uniform, `position` per axis
    FromCatalog,   // an effect parameter: the effect catalogue gives its kind
};

enum class WireTextParam : std::uint8_t {
    Size,
    Fill,
    LetterSpacing,
    LineSpacing,
    StrokeWidth,
    StrokeColor,
    ShadowBlur,
    ShadowDistance,
    ShadowColor,
    BackgroundColor,
    BackgroundRadius,
};

enum class WireLookParam : std::uint8_t {
    FilterIntensity,
    LutIntensity,
    AdjustBrightness,
    AdjustContrast,
    AdjustSaturation,
    AdjustExposure,
    AdjustTemperature,
    AdjustTint,
    AdjustHue,
    AdjustHighlights,
    AdjustShadows,
    AdjustSharpness,
    AdjustVignette,
    MaskFeather,
    MaskCenter,
    MaskSize,
    MaskRotation,
    MaskRoundness,
    ChromaStrength,
    ChromaShadow,
};

enum class WireStyleParam : std::uint8_t {
    ShadowColor,
    ShadowOffset,
    ShadowBlur,
    GlowColor,
    GlowRadius,
    GlowIntensity,
    OutlineColor,
    OutlineWidth,
    BackgroundColor,
    BackgroundPadding,
    BackgroundRadius,
};

enum class WireShapeParam : std::uint8_t {
    Width,
    Height,
    CornerRadius,
    InnerRatio,
    Fill,
    StrokeColor,
    StrokeWidth,
};

const EnumDecl& enum_declaration(WireTextParam);
const EnumDecl& enum_declaration(WireLookParam);
const EnumDecl& enum_declaration(WireStyleParam);
const EnumDecl& enum_declaration(WireShapeParam);

// "LetterSpacing", "MaskCenter": how messages name a property.
[[nodiscard]] std::string_view display_name(WireTextParam p);
[[nodiscard]] std::string_view display_name(WireLookParam p);
[[nodiscard]] std::string_view display_name(WireStyleParam p);
[[nodiscard]] std::string_view display_name(WireShapeParam p);

[[nodiscard]] WireValueKind value_kind(WireTextParam p);
[[nodiscard]] WireValueKind value_kind(WireLookParam p);
[[nodiscard]] WireValueKind value_kind(WireStyleParam p);
[[nodiscard]] WireValueKind value_kind(WireShapeParam p);

struct WireClipParam {
    using Position = UnitVariant<0>;
    using AnchorPoint = UnitVariant<1>;
    using Scale = UnitVariant<2>;
    using Rotation = UnitVariant<3>;
    using Opacity = UnitVariant<4>;
    using Crop = UnitVariant<5>;
    using Volume = UnitVariant<6>;
    using Pan = UnitVariant<7>;
    using Speed = UnitVariant<8>;
    struct Effect {
        std::uint32_t index = 0;  // position in the clip's effect chain
        std::string param;        // the parameter's catalogue name
        bool operator==(const Effect&) const = default;
    };
    struct Shape {
        WireShapeParam param = WireShapeParam::Width;
        bool operator==(const Shape&) const = default;
    };
    struct Text {
        WireTextParam param = WireTextParam::Size;
        bool operator==(const Text&) const = default;
    };
    struct Look {
        WireLookParam param = WireLookParam::FilterIntensity;
        bool operator==(const Look&) const = default;
    };
    struct Style {
        WireStyleParam param = WireStyleParam::ShadowColor;
        bool operator==(const Style&) const = default;
    };

    std::variant<Position, AnchorPoint, Scale, Rotation, Opacity, Crop, Volume, Pan, Speed, Effect, Shape, Text,
                 Look, Style>
        value;

    static const EnumDecl& declaration();
    static Decoded<WireClipParam> deserialize(const Json& v);
    static Json json_schema(SchemaGenerator& g);
    bool operator==(const WireClipParam&) const = default;
};

// "Opacity", "Effect": the variant's name in messages.
[[nodiscard]] std::string_view display_name(const WireClipParam& p);
// The selector in messages: "Opacity", "Effect { index: 2, param: \"radius\" }",
// "Text { param: Fill }".
[[nodiscard]] std::string display_text(const WireClipParam& p);
[[nodiscard]] WireValueKind value_kind(const WireClipParam& p);

}  // namespace tarvine::ai::wire::dtos::params
