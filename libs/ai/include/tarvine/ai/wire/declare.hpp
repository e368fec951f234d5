#pragma once

// The declarations of argument records and enumerations. One declaration
// drives both faces of a type: the decoder that reads the model's arguments
// and the JSON Schema that tells the model what to send. A declaration's
// address is its type's identity.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/decode.hpp"

namespace tarvine::ai::wire {

class SchemaGenerator;

// Whether a field must be given.
enum class FieldStatus : std::uint8_t {
    Required,   // present, and null refused like any wrong value
    Tail,       // may be absent or null; in the array form only at the end
    MayBeNull,  // may be absent or null by name, but holds its place in an array
};

// The least and greatest length of a text or list field, as the schema
// tells the model. Decoding does not check it: the edit's validator does.
struct LengthBounds {
    std::size_t min = 0;
    std::size_t max = 0;
};

struct FieldDecl {
    std::string_view name;  // the JSON key
    FieldStatus status = FieldStatus::Required;
    std::string_view description;
    std::optional<LengthBounds> bounds;
    // Reads the value into the field of `record` (an object of the record type).
    Decoded<void> (*read)(const Json& value, void* record) = nullptr;
    // The field type's fragment.
    Json (*schema)(SchemaGenerator& g) = nullptr;

    [[nodiscard]] constexpr FieldDecl may_be_null() const {
        FieldDecl f = *this;
        f.status = FieldStatus::MayBeNull;
        return f;
    }
    [[nodiscard]] constexpr FieldDecl length(std::size_t min, std::size_t max) const {
        FieldDecl f = *this;
        f.bounds = LengthBounds{min, max};
        return f;
    }
    [[nodiscard]] constexpr bool optional() const { return status != FieldStatus::Required; }
};

struct RecordDecl {
    std::string_view name;  // "SplitClip": the schema's title and "struct SplitClip"
    std::string_view description;
    std::span<const FieldDecl> fields;  // declared order, which is also the array form's
    bool strict = false;                // refuses keys that name no field
};

// One variant of an enumeration.
struct VariantDecl {
    std::string_view name;  // the wire name; unused by an untagged enumeration
    std::string_view description;
    // The fields a variant carries, as a record (a variant of a tagged
    // enumeration, or one told by name that carries fields).
    const RecordDecl* fields = nullptr;
    // The content of a variant of an untagged enumeration.
    Json (*content_schema)(SchemaGenerator& g) = nullptr;
};

enum class EnumForm : std::uint8_t {
    Named,     // "name" or {"name": content}
    Tagged,    // an object whose member `tag` names the variant beside its fields
    Untagged,  // one of several forms, told apart by shape alone
};

struct EnumDecl {
    std::string_view name;  // "WireMarkerColor"
    std::string_view description;
    std::span<const VariantDecl> variants;  // declared order; a unit variant's value is its index
    EnumForm form = EnumForm::Named;
    std::string_view tag;  // the tag member of a tagged enumeration
};

}  // namespace tarvine::ai::wire
