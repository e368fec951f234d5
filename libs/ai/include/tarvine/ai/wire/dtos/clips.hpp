#pragma once

// The argument records of the edit tools that add tracks and clips, extract
// a clip's sound, duplicate a clip and place or replace generated content (a
// title, a solid colour, a shape). Decoding checks shape and JSON types only:
// whether an id exists or content suits a track is the validator's to judge.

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

namespace tarvine::ai::wire::dtos {

// The lane kinds the assistant may create or target.
enum class WireTrackKind : std::uint8_t { Video, Audio, Text, Sticker };
const EnumDecl& enum_declaration(WireTrackKind);

// The geometry of a generated shape clip.
enum class WireShape : std::uint8_t { Rectangle, Ellipse };
const EnumDecl& enum_declaration(WireShape);

// The content of a generated clip, told by its "type" member (or, as an
// array, by its first element).
struct WireGenerator {
    struct Text {
        std::string content;
        bool operator==(const Text&) const = default;
    };
    struct Solid {
        std::array<std::uint8_t, 4> rgba{};  // red, green, blue, alpha
        bool operator==(const Solid&) const = default;
    };
    struct Shape {
        WireShape shape = WireShape::Rectangle;
        std::array<std::uint8_t, 4> rgba{};
        std::optional<float> width;  // reference pixels of a 1080-pixel-tall canvas
        std::optional<float> height;
        bool operator==(const Shape&) const = default;
    };

    std::variant<Text, Solid, Shape> value;

    static const EnumDecl& declaration();
    static Decoded<WireGenerator> deserialize(const Json& v);
    static Json json_schema(SchemaGenerator& g);
    bool operator==(const WireGenerator&) const = default;
};

// Every record reads from the tool call's arguments by `deserialize` and is
// described by its `declaration()`.

struct AddTrack {
    WireTrackKind kind = WireTrackKind::Video;
    std::string name;
    std::optional<std::uint32_t> index;  // none: on top of the stack
    static const RecordDecl& declaration();
    static Decoded<AddTrack> deserialize(const Json& v);
    bool operator==(const AddTrack&) const = default;
};

struct AddClip {
    std::uint64_t track = 0;
    std::uint64_t media = 0;
    double source_start = 0.0;
    double source_duration = 0.0;
    double start = 0.0;
    static const RecordDecl& declaration();
    static Decoded<AddClip> deserialize(const Json& v);
    bool operator==(const AddClip&) const = default;
};

struct ExtractAudio {
    std::uint64_t clip = 0;
    std::uint64_t track = 0;
    static const RecordDecl& declaration();
    static Decoded<ExtractAudio> deserialize(const Json& v);
    bool operator==(const ExtractAudio&) const = default;
};

// The one record of these that refuses keys it does not know.
struct DuplicateClip {
    std::uint64_t clip = 0;
    std::uint64_t to_track = 0;
    double start = 0.0;
    static const RecordDecl& declaration();
    static Decoded<DuplicateClip> deserialize(const Json& v);
    bool operator==(const DuplicateClip&) const = default;
};

struct AddGenerated {
    std::uint64_t track = 0;
    WireGenerator generator;
    double start = 0.0;
    double duration = 0.0;
    static const RecordDecl& declaration();
    static Decoded<AddGenerated> deserialize(const Json& v);
    bool operator==(const AddGenerated&) const = default;
};

struct SetGenerator {
    std::uint64_t clip = 0;
    WireGenerator generator;
    static const RecordDecl& declaration();
    static Decoded<SetGenerator> deserialize(const Json& v);
    bool operator==(const SetGenerator&) const = default;
};

// ---- the readers of a generator's set-aside values

// A shape's name: "rectangle" or "ellipse", or its position 0 or 1.
[[nodiscard]] Decoded<WireShape> wire_shape_name_from_content(const Json& name);
// A shape: its name, or an object whose single key names it beside null or {}.
[[nodiscard]] Decoded<WireShape> wire_shape_from_content(const Json& v);

}  // namespace tarvine::ai::wire::dtos
