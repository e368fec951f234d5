#pragma once

// The argument records of the edit tools that retime a clip, mix its sound,
// place and crop it on the canvas, and manage its effect chain and the
// transition at its right cut. Decoding takes numbers and names in as given:
// ranges and catalogue ids are the validator's to judge.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"

namespace tarvine::ai::wire {
class SchemaGenerator;
}

namespace tarvine::ai::wire::dtos::params {

// A clip's scale: one factor for both axes (a bare number) or one per axis
// ([x, y]), told apart by the value's shape alone.
struct WireScale {
    struct Uniform {
        double factor = 1.0;
        bool operator==(const Uniform&) const = default;
    };
    struct Axes {
        std::array<double, 2> xy{};
        bool operator==(const Axes&) const = default;
    };

    std::variant<Uniform, Axes> value;

    static const EnumDecl& declaration();
    static Decoded<WireScale> deserialize(const Json& v);
    static Json json_schema(SchemaGenerator& g);
    bool operator==(const WireScale&) const = default;
};

// Every record reads from the tool call's arguments by `deserialize` and is
// described by its `declaration()`. An optional field left out or null is
// not given: the clip keeps what it has.

struct SetClipSpeed {
    std::uint64_t clip = 0;
    std::optional<double> speed;
    std::optional<bool> reversed;
    static const RecordDecl& declaration();
    static Decoded<SetClipSpeed> deserialize(const Json& v);
    bool operator==(const SetClipSpeed&) const = default;
};

struct SetSpeedCurve {
    std::uint64_t clip = 0;
    std::optional<std::string> preset;  // none clears the ramp
    static const RecordDecl& declaration();
    static Decoded<SetSpeedCurve> deserialize(const Json& v);
    bool operator==(const SetSpeedCurve&) const = default;
};

struct SetClipPitch {
    std::uint64_t clip = 0;
    bool preserve_pitch = false;
    static const RecordDecl& declaration();
    static Decoded<SetClipPitch> deserialize(const Json& v);
    bool operator==(const SetClipPitch&) const = default;
};

struct SetClipAudio {
    std::uint64_t clip = 0;
    std::optional<double> volume;
    std::optional<double> fade_in;
    std::optional<double> fade_out;
    static const RecordDecl& declaration();
    static Decoded<SetClipAudio> deserialize(const Json& v);
    bool operator==(const SetClipAudio&) const = default;
};

struct SetDenoise {
    std::uint64_t clip = 0;
    bool denoise = false;
    static const RecordDecl& declaration();
    static Decoded<SetDenoise> deserialize(const Json& v);
    bool operator==(const SetDenoise&) const = default;
};

struct SetClipTransform {
    std::uint64_t clip = 0;
    std::optional<double> position_x;
    std::optional<double> position_y;
    std::optional<double> anchor_x;
    std::optional<double> anchor_y;
    std::optional<WireScale> scale;
    std::optional<double> rotation;
    std::optional<double> opacity;
    static const RecordDecl& declaration();
    static Decoded<SetClipTransform> deserialize(const Json& v);
    bool operator==(const SetClipTransform&) const = default;
};

struct SetClipCrop {
    std::uint64_t clip = 0;
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> right;
    std::optional<double> bottom;
    std::optional<bool> flip_h;
    std::optional<bool> flip_v;
    static const RecordDecl& declaration();
    static Decoded<SetClipCrop> deserialize(const Json& v);
    bool operator==(const SetClipCrop&) const = default;
};

struct AddEffect {
    std::uint64_t clip = 0;
    std::string effect;
    static const RecordDecl& declaration();
    static Decoded<AddEffect> deserialize(const Json& v);
    bool operator==(const AddEffect&) const = default;
};

struct RemoveEffect {
    std::uint64_t clip = 0;
    std::uint32_t index = 0;
    static const RecordDecl& declaration();
    static Decoded<RemoveEffect> deserialize(const Json& v);
    bool operator==(const RemoveEffect&) const = default;
};

struct MoveEffect {
    std::uint64_t clip = 0;
    std::uint32_t from_index = 0;
    std::uint32_t to_index = 0;
    static const RecordDecl& declaration();
    static Decoded<MoveEffect> deserialize(const Json& v);
    bool operator==(const MoveEffect&) const = default;
};

// Which of `value`, `position` and `rgba` counts depends on the parameter's
// kind in the effect catalogue; decoding takes any combination.
struct SetEffectParam {
    std::uint64_t clip = 0;
    std::uint32_t index = 0;
    std::string param;
    std::optional<double> value;
    std::optional<std::array<double, 2>> position;
    std::optional<std::array<std::uint8_t, 4>> rgba;
    static const RecordDecl& declaration();
    static Decoded<SetEffectParam> deserialize(const Json& v);
    bool operator==(const SetEffectParam&) const = default;
};

struct AddTransition {
    std::uint64_t clip = 0;
    std::string transition;
    static const RecordDecl& declaration();
    static Decoded<AddTransition> deserialize(const Json& v);
    bool operator==(const AddTransition&) const = default;
};

struct RemoveTransition {
    std::uint64_t clip = 0;
    static const RecordDecl& declaration();
    static Decoded<RemoveTransition> deserialize(const Json& v);
    bool operator==(const RemoveTransition&) const = default;
};

struct SetTransition {
    std::uint64_t clip = 0;
    double seconds = 0.0;
    static const RecordDecl& declaration();
    static Decoded<SetTransition> deserialize(const Json& v);
    bool operator==(const SetTransition&) const = default;
};

}  // namespace tarvine::ai::wire::dtos::params
