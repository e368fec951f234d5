#pragma once

// The argument records of the edit tools that cut, re-place, remove, shift
// and link clips, remove or flag tracks, place markers and set the canvas.
// Decoding checks shape and JSON types only: whether an id exists or a time
// falls inside a clip is the validator's to judge.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/ai/wire/decode.hpp"

namespace tarvine::ai::wire::dtos::timeline {

// Every record reads from the tool call's arguments by `deserialize` and is
// described by its `declaration()`: field names, kinds, statuses and texts.

struct SplitClip {
    std::uint64_t clip = 0;
    double at = 0.0;
    static const RecordDecl& declaration();
    static Decoded<SplitClip> deserialize(const Json& v);
    bool operator==(const SplitClip&) const = default;
};

struct TrimClip {
    std::uint64_t clip = 0;
    double start = 0.0;
    double duration = 0.0;
    static const RecordDecl& declaration();
    static Decoded<TrimClip> deserialize(const Json& v);
    bool operator==(const TrimClip&) const = default;
};

struct MoveClip {
    std::uint64_t clip = 0;
    std::uint64_t to_track = 0;
    double start = 0.0;
    static const RecordDecl& declaration();
    static Decoded<MoveClip> deserialize(const Json& v);
    bool operator==(const MoveClip&) const = default;
};

struct RemoveClip {
    std::uint64_t clip = 0;
    static const RecordDecl& declaration();
    static Decoded<RemoveClip> deserialize(const Json& v);
    bool operator==(const RemoveClip&) const = default;
};

struct RemoveTrack {
    std::uint64_t track = 0;
    static const RecordDecl& declaration();
    static Decoded<RemoveTrack> deserialize(const Json& v);
    bool operator==(const RemoveTrack&) const = default;
};

struct SetTrackEnabled {
    std::uint64_t track = 0;
    bool enabled = false;
    static const RecordDecl& declaration();
    static Decoded<SetTrackEnabled> deserialize(const Json& v);
    bool operator==(const SetTrackEnabled&) const = default;
};

struct SetTrackMuted {
    std::uint64_t track = 0;
    bool muted = false;
    static const RecordDecl& declaration();
    static Decoded<SetTrackMuted> deserialize(const Json& v);
    bool operator==(const SetTrackMuted&) const = default;
};

struct SetTrackLocked {
    std::uint64_t track = 0;
    bool locked = false;
    static const RecordDecl& declaration();
    static Decoded<SetTrackLocked> deserialize(const Json& v);
    bool operator==(const SetTrackLocked&) const = default;
};

struct RippleDelete {
    std::uint64_t clip = 0;
    static const RecordDecl& declaration();
    static Decoded<RippleDelete> deserialize(const Json& v);
    bool operator==(const RippleDelete&) const = default;
};

struct ShiftClips {
    std::uint64_t track = 0;
    double from = 0.0;
    double delta = 0.0;
    static const RecordDecl& declaration();
    static Decoded<ShiftClips> deserialize(const Json& v);
    bool operator==(const ShiftClips&) const = default;
};

struct RippleInsert {
    std::uint64_t track = 0;
    std::uint64_t media = 0;
    double source_start = 0.0;
    double source_duration = 0.0;
    double at = 0.0;
    static const RecordDecl& declaration();
    static Decoded<RippleInsert> deserialize(const Json& v);
    bool operator==(const RippleInsert&) const = default;
};

struct LinkClips {
    std::vector<std::uint64_t> clips;
    static const RecordDecl& declaration();
    static Decoded<LinkClips> deserialize(const Json& v);
    bool operator==(const LinkClips&) const = default;
};

struct UnlinkClips {
    std::vector<std::uint64_t> clips;
    static const RecordDecl& declaration();
    static Decoded<UnlinkClips> deserialize(const Json& v);
    bool operator==(const UnlinkClips&) const = default;
};

// A marker's flag colour: the editor's fixed palette.
enum class WireMarkerColor : std::uint8_t { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };
const EnumDecl& enum_declaration(WireMarkerColor);

// The canvas aspect presets.
enum class WireCanvasAspect : std::uint8_t { Auto, Ratio16x9, Ratio9x16, Ratio1x1, Ratio4x5, Ratio21x9 };
const EnumDecl& enum_declaration(WireCanvasAspect);

struct AddMarker {
    double at = 0.0;
    std::optional<std::string> name;
    std::optional<WireMarkerColor> color;
    static const RecordDecl& declaration();
    static Decoded<AddMarker> deserialize(const Json& v);
    bool operator==(const AddMarker&) const = default;
};

struct RemoveMarker {
    std::uint64_t marker = 0;
    static const RecordDecl& declaration();
    static Decoded<RemoveMarker> deserialize(const Json& v);
    bool operator==(const RemoveMarker&) const = default;
};

struct SetMarker {
    std::uint64_t marker = 0;
    std::optional<double> at;
    std::optional<std::string> name;  // "" is given: it clears the label
    std::optional<WireMarkerColor> color;
    static const RecordDecl& declaration();
    static Decoded<SetMarker> deserialize(const Json& v);
    bool operator==(const SetMarker&) const = default;
};

struct SetCanvas {
    std::optional<WireCanvasAspect> aspect;
    std::optional<std::array<std::uint8_t, 3>> background;  // red, green, blue
    static const RecordDecl& declaration();
    static Decoded<SetCanvas> deserialize(const Json& v);
    bool operator==(const SetCanvas&) const = default;
};

}  // namespace tarvine::ai::wire::dtos::timeline
