#pragma once

// The argument records of the four keyframe tools: add or replace a keyframe,
// remove one, set a property to a constant, and expand a keyframe segment
// into an easing preset's curve. Which value argument counts is the
// property's value kind (clip_param.hpp); decoding keeps every one given.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"
#include "tarvine/ai/wire/dtos/clip_param.hpp"
#include "tarvine/ai/wire/named_union.hpp"

namespace tarvine::ai::wire {
class SchemaGenerator;
}

namespace tarvine::ai::wire::dtos::params {

// The interpolation from a keyframe toward the next.
struct WireEasing {
    using Linear = UnitVariant<0>;
    using EaseIn = UnitVariant<1>;
    using EaseOut = UnitVariant<2>;
    using EaseInOut = UnitVariant<3>;
    using Snappy = UnitVariant<4>;
    using Overshoot = UnitVariant<5>;
    using Anticipate = UnitVariant<6>;
    using Hold = UnitVariant<7>;
    struct Bezier {
        std::array<float, 4> points{};  // x1, y1, x2, y2
        bool operator==(const Bezier&) const = default;
    };

    std::variant<Linear, EaseIn, EaseOut, EaseInOut, Snappy, Overshoot, Anticipate, Hold, Bezier> value;

    static const EnumDecl& declaration();
    static Decoded<WireEasing> deserialize(const Json& v);
    static Json json_schema(SchemaGenerator& g);
    bool operator==(const WireEasing&) const = default;
};

enum class WireEasingPreset : std::uint8_t { BounceOut, ElasticOut, BackOut };
const EnumDecl& enum_declaration(WireEasingPreset);

// Every record reads from the tool call's arguments by `deserialize` and is
// described by its `declaration()`. Times are seconds.

struct SetParamKeyframe {
    std::uint64_t clip = 0;
    WireClipParam param;
    double at = 0.0;
    std::optional<double> value;
    std::optional<std::array<double, 2>> position;
    std::optional<std::array<std::uint8_t, 4>> rgba;
    std::optional<std::array<double, 4>> rect;  // x, y, w, h
    std::optional<WireEasing> easing;           // none: linear
    std::optional<std::array<double, 2>> tangent_out;
    std::optional<std::array<double, 2>> tangent_in;
    static const RecordDecl& declaration();
    static Decoded<SetParamKeyframe> deserialize(const Json& v);
    bool operator==(const SetParamKeyframe&) const = default;
};

struct RemoveParamKeyframe {
    std::uint64_t clip = 0;
    WireClipParam param;
    double at = 0.0;
    static const RecordDecl& declaration();
    static Decoded<RemoveParamKeyframe> deserialize(const Json& v);
    bool operator==(const RemoveParamKeyframe&) const = default;
};

struct SetParamConstant {
    std::uint64_t clip = 0;
    WireClipParam param;
    std::optional<double> value;
    std::optional<std::array<double, 2>> position;
    std::optional<std::array<std::uint8_t, 4>> rgba;
    std::optional<std::array<double, 4>> rect;
    static const RecordDecl& declaration();
    static Decoded<SetParamConstant> deserialize(const Json& v);
    bool operator==(const SetParamConstant&) const = default;
};

struct ApplyEasingPreset {
    std::uint64_t clip = 0;
    WireClipParam param;
    double from_tick = 0.0;  // seconds, despite the name
    WireEasingPreset preset = WireEasingPreset::BounceOut;
    static const RecordDecl& declaration();
    static Decoded<ApplyEasingPreset> deserialize(const Json& v);
    bool operator==(const ApplyEasingPreset&) const = default;
};

}  // namespace tarvine::ai::wire::dtos::params
