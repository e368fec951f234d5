#include "tarvine/ai/wire/dtos/clips.hpp"

#include <cstddef>
#include <limits>
#include <string>

#include "tarvine/ai/wire/schema.hpp"
#include "tarvine/ai/wire/wire_type.hpp"

namespace tarvine::ai::wire::dtos {

namespace {

// ---- values a generator's tag reader set aside
//
// They keep their JSON kinds and are read as the record's own fields would
// be, except that null is described as "unit value", an rgba with too many
// elements counts them "in sequence", and a shape also takes {} beside its
// single key.

template <class T>
struct FromContent;

// A required value: null is refused in the set-aside wording.
template <class T, Decoded<T> (*Read)(const Json&)>
Decoded<T> non_null(const Json& v, std::string_view expected) {
    if (v.is_null()) {
        return std::unexpected(invalid_type_text(content_found_text(v), expected));
    }
    return Read(v);
}

template <>
struct FromContent<std::string> {
    static Decoded<std::string> decode(const Json& v) {
        return non_null<std::string, &string_from_json>(v, "a string");
    }
};

template <>
struct FromContent<std::array<std::uint8_t, 4>> {
    static Decoded<std::array<std::uint8_t, 4>> decode(const Json& v) {
        constexpr std::size_t n = 4;
        if (!v.is_array()) {
            return std::unexpected(invalid_type_text(content_found_text(v), array_of_length(n)));
        }
        std::array<std::uint8_t, n> out{};
        for (std::size_t i = 0; i < n; ++i) {
            if (i == v.size()) {
                return std::unexpected(invalid_length(i, array_of_length(n)));
            }
            auto c = non_null<std::uint8_t, &u8_from_json>(v[i], "u8");
            if (!c) return std::unexpected(std::move(c.error()));
            out[i] = *c;
        }
        if (v.size() > n) {
            return std::unexpected(invalid_length(v.size(), "4 elements in sequence"));
        }
        return out;
    }
};

template <>
struct FromContent<std::optional<float>> {
    static Decoded<std::optional<float>> decode(const Json& v) {
        if (v.is_null()) return std::optional<float>{};
        auto f = f32_from_json(v);
        if (!f) return std::unexpected(std::move(f.error()));
        return std::optional<float>{*f};
    }
};

template <>
struct FromContent<WireShape> {
    static Decoded<WireShape> decode(const Json& v) { return wire_shape_from_content(v); }
};

// ---- declarations

constexpr VariantDecl kTrackKinds[] = {
    {.name = "video", .description = "Footage and other imported picture media."},
    {.name = "audio", .description = "Imported sound media."},
    {.name = "text", .description = "Titles and captions."},
    {.name = "sticker", .description = "Graphic overlays: solid colors and shapes."},
};

constexpr EnumDecl kTrackKind{
    .name = "WireTrackKind",
    .description = "Track lane categories the agent may create or target.\n\n"
                   "The engine has more kinds (effect / filter / adjustment lanes); the agent\n"
                   "cannot create those yet \u2014 it applies effects, filters, and adjustments to\n"
                   "clips directly instead.",
    .variants = kTrackKinds,
};

constexpr VariantDecl kShapes[] = {{.name = "rectangle"}, {.name = "ellipse"}};

constexpr EnumDecl kShape{
    .name = "WireShape",
    .description = "Geometry of a generated shape clip.",
    .variants = kShapes,
};

constexpr std::string_view kFill = "Fill color as `[red, green, blue, alpha]`, each 0-255.";

constexpr FieldDecl kTextFields[] = {
    field_read_by<&WireGenerator::Text::content, FromContent>("content", "The text to display."),
};
constexpr FieldDecl kSolidFields[] = {
    field_read_by<&WireGenerator::Solid::rgba, FromContent>("rgba", kFill),
};
constexpr FieldDecl kShapeFields[] = {
    field_read_by<&WireGenerator::Shape::shape, FromContent>("shape"),
    field_read_by<&WireGenerator::Shape::rgba, FromContent>("rgba", kFill),
    field_read_by<&WireGenerator::Shape::width, FromContent>(
        "width",
        "Width in reference pixels (1080px-tall canvas). Omit to keep the\n"
        "clip's current size when editing an existing shape."),
    field_read_by<&WireGenerator::Shape::height, FromContent>(
        "height", "Height in reference pixels. Omit to keep the clip's current size."),
};

// Named as the positional form's length text names them.
constexpr RecordDecl kTextDecl{"variant WireGenerator::Text", "", kTextFields};
constexpr RecordDecl kSolidDecl{"variant WireGenerator::Solid", "", kSolidFields};
constexpr RecordDecl kShapeDecl{"variant WireGenerator::Shape", "", kShapeFields};

constexpr VariantDecl kGenerators[] = {
    {.name = "text",
     .description = "A title / text layer (rendered with the default style; styling is\n"
                    "preserved when replacing the text of an existing text clip).",
     .fields = &kTextDecl},
    {.name = "solid", .description = "A solid color fill covering the canvas.", .fields = &kSolidDecl},
    {.name = "shape", .description = "A filled vector shape centered on the canvas.", .fields = &kShapeDecl},
};

constexpr EnumDecl kGenerator{
    .name = "WireGenerator",
    .description = "Synthetic clip content the agent may create.",
    .variants = kGenerators,
    .form = EnumForm::Tagged,
    .tag = "type",
};

template <class Variant>
Decoded<WireGenerator> generator_from_content(const RecordDecl& fields, const TaggedVariant& tagged) {
    Variant out;
    if (auto r = read_tagged_fields(fields, tagged, &out); !r) {
        return std::unexpected(std::move(r.error()));
    }
    return WireGenerator{std::move(out)};
}

constexpr FieldDecl kAddTrack[] = {
    field<&AddTrack::kind>("kind"),
    field<&AddTrack::name>("name", "Display name, e.g. \"V2\" or \"Music\"."),
    field<&AddTrack::index>("index",
                            "Stack position (0 = bottom layer, composited first). Omit to add on\n"
                            "top of the stack."),
};

constexpr FieldDecl kAddClip[] = {
    field<&AddClip::track>("track", "Target track id."),
    field<&AddClip::media>("media", "Media pool id of the source file."),
    field<&AddClip::source_start>("source_start", "In-point within the source media, in seconds."),
    field<&AddClip::source_duration>("source_duration", "Length of the source range to use, in seconds."),
    field<&AddClip::start>("start", "Where the clip begins on the timeline, in seconds."),
};

constexpr FieldDecl kExtractAudio[] = {
    field<&ExtractAudio::clip>("clip", "Source media clip on a video track."),
    field<&ExtractAudio::track>("track",
                                "Target unlocked audio track. This is required: call `add_track` first\n"
                                "when no suitable audio lane exists, then use its returned id."),
};

constexpr FieldDecl kDuplicateClip[] = {
    field<&DuplicateClip::clip>("clip", "Source clip to copy."),
    field<&DuplicateClip::to_track>("to_track", "Explicit destination track id."),
    field<&DuplicateClip::start>("start", "Explicit destination start in timeline seconds."),
};

constexpr FieldDecl kAddGenerated[] = {
    field<&AddGenerated::track>("track",
                                "Target track id. Text goes on text tracks; solids and shapes go on\n"
                                "sticker (overlay) tracks."),
    field<&AddGenerated::generator>(
        "generator",
        "The content to generate, as a tagged object \u2014 e.g.\n"
        "`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
        "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
        "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`."),
    field<&AddGenerated::start>("start", "Where the clip begins on the timeline, in seconds."),
    field<&AddGenerated::duration>("duration", "Clip length on the timeline, in seconds."),
};

constexpr FieldDecl kSetGenerator[] = {
    field<&SetGenerator::clip>("clip", "The generated clip to modify."),
    field<&SetGenerator::generator>(
        "generator",
        "The replacement content, as a tagged object \u2014 e.g.\n"
        "`{\"type\": \"text\", \"content\": \"Hello\"}`,\n"
        "`{\"type\": \"solid\", \"rgba\": [0, 0, 0, 255]}`, or\n"
        "`{\"type\": \"shape\", \"shape\": \"ellipse\", \"rgba\": [255, 0, 0, 255]}`."),
};

}  // namespace

const EnumDecl& enum_declaration(WireTrackKind) { return kTrackKind; }
const EnumDecl& enum_declaration(WireShape) { return kShape; }

Decoded<WireShape> wire_shape_name_from_content(const Json& name) {
    if (name.is_string()) {
        auto i = match_variant_name(kShape, name.get_ref<const std::string&>());
        if (!i) return std::unexpected(std::move(i.error()));
        return static_cast<WireShape>(*i);
    }
    if (name.is_number_integer()) {
        // Unsigned or negative: either way only 0 and 1 name a shape.
        if (name.is_number_unsigned() && name.get<std::uint64_t>() < std::size(kShapes)) {
            return static_cast<WireShape>(name.get<std::uint64_t>());
        }
        return std::unexpected(invalid_value(name, "variant index 0 <= i < 2"));
    }
    return std::unexpected(invalid_type_text(content_found_text(name), "variant identifier"));
}

Decoded<WireShape> wire_shape_from_content(const Json& v) {
    if (v.is_string() || v.is_number_integer()) {
        return wire_shape_name_from_content(v);
    }
    if (v.is_object()) {
        if (v.size() != 1) {
            return std::unexpected(invalid_value_text("map", "map with a single key"));
        }
        const auto member = v.begin();
        auto shape = wire_shape_name_from_content(Json(member.key()));
        if (!shape) return shape;
        const Json& content = member.value();
        if (!content.is_null() && !(content.is_object() && content.empty())) {
            return std::unexpected(invalid_type_text(content_found_text(content), "unit"));
        }
        return shape;
    }
    return std::unexpected(invalid_type_text(content_found_text(v), "string or map"));
}

const EnumDecl& WireGenerator::declaration() { return kGenerator; }

Decoded<WireGenerator> WireGenerator::deserialize(const Json& v) {
    auto tagged = decode_tagged_variant(kGenerator, v);
    if (!tagged) return std::unexpected(std::move(tagged.error()));
    switch (tagged->index) {
        case 0: return generator_from_content<Text>(kTextDecl, *tagged);
        case 1: return generator_from_content<Solid>(kSolidDecl, *tagged);
        default: return generator_from_content<Shape>(kShapeDecl, *tagged);
    }
}

Json WireGenerator::json_schema(SchemaGenerator& g) { return g.enum_subschema(kGenerator); }

const RecordDecl& AddTrack::declaration() {
    static constexpr RecordDecl d{"AddTrack", "Add a track to the timeline stack.", kAddTrack};
    return d;
}
Decoded<AddTrack> AddTrack::deserialize(const Json& v) { return decode_record<AddTrack>(v); }

const RecordDecl& AddClip::declaration() {
    static constexpr RecordDecl d{"AddClip", "Place a trimmed range of imported media on a video or audio track.",
                                  kAddClip};
    return d;
}
Decoded<AddClip> AddClip::deserialize(const Json& v) { return decode_record<AddClip>(v); }

const RecordDecl& ExtractAudio::declaration() {
    static constexpr RecordDecl d{"ExtractAudio", "Detach a video clip's embedded sound onto an explicit audio track.",
                                  kExtractAudio};
    return d;
}
Decoded<ExtractAudio> ExtractAudio::deserialize(const Json& v) { return decode_record<ExtractAudio>(v); }

const RecordDecl& DuplicateClip::declaration() {
    static constexpr RecordDecl d{"DuplicateClip",
                                  "Make a deep property-preserving copy of one clip at an explicit target\n"
                                  "track and timeline start. The copy receives a fresh unlinked clip id.",
                                  kDuplicateClip, true};
    return d;
}
Decoded<DuplicateClip> DuplicateClip::deserialize(const Json& v) { return decode_record<DuplicateClip>(v); }

const RecordDecl& AddGenerated::declaration() {
    static constexpr RecordDecl d{"AddGenerated",
                                  "Place a generated clip (text, solid color, shape) on a matching track.",
                                  kAddGenerated};
    return d;
}
Decoded<AddGenerated> AddGenerated::deserialize(const Json& v) { return decode_record<AddGenerated>(v); }

const RecordDecl& SetGenerator::declaration() {
    static constexpr RecordDecl d{"SetGenerator",
                                  "Replace a generated clip's content (edit a title's text, recolor a\n"
                                  "shape). Rejected for media-backed clips. Replacing the text of a text\n"
                                  "clip keeps its current styling.",
                                  kSetGenerator};
    return d;
}
Decoded<SetGenerator> SetGenerator::deserialize(const Json& v) { return decode_record<SetGenerator>(v); }

}  // namespace tarvine::ai::wire::dtos
