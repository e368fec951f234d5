#pragma once

// The rules by which a tool call's JSON arguments become a typed argument
// record: the error texts the model reads back, the readers of single
// values, and the object and array forms of a declared record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tarvine/ai/json.hpp"

namespace tarvine::ai::wire {

struct RecordDecl;
struct EnumDecl;

// One decoding failure: a single line of text without position, which goes
// back to the model as the tool's result.
struct DecodeError {
    std::string message;
    bool operator==(const DecodeError&) const = default;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// ---- error texts (the same wording the project file's reader uses)

// What was met: "null", "boolean `true`", "integer `-1`", "floating point
// `7.0`", "string \"7\"", "sequence", "map".
[[nodiscard]] std::string found_text(const Json& v);
// The same for a value set aside by a tag reader to be read later, where
// null reads "unit value".
[[nodiscard]] std::string content_found_text(const Json& v);

[[nodiscard]] DecodeError invalid_type(const Json& found, std::string_view expected);
[[nodiscard]] DecodeError invalid_type_text(std::string_view found, std::string_view expected);
[[nodiscard]] DecodeError invalid_value(const Json& found, std::string_view expected);
[[nodiscard]] DecodeError invalid_value_text(std::string_view found, std::string_view expected);
[[nodiscard]] DecodeError invalid_length(std::size_t n, std::string_view expected);
[[nodiscard]] DecodeError missing_field(std::string_view name);
[[nodiscard]] DecodeError unknown_field(std::string_view key, std::span<const std::string_view> fields);
[[nodiscard]] DecodeError unknown_variant(std::string_view name,
                                          std::span<const std::string_view> variants);
// "data did not match any variant of untagged enum <name>"
[[nodiscard]] DecodeError no_matching_form(std::string_view name);

// ---- single values

// An integer from 0 to 2^64 - 1. Whole numbers written as 7.0 or 1e2 are
// floats and refused: an id is never rounded into being.
[[nodiscard]] Decoded<std::uint64_t> u64_from_json(const Json& v);
[[nodiscard]] Decoded<std::uint32_t> u32_from_json(const Json& v);
[[nodiscard]] Decoded<std::uint8_t> u8_from_json(const Json& v);
// Any number; integers become the nearest double.
[[nodiscard]] Decoded<double> f64_from_json(const Json& v);
// Any number, to the nearest f32 with no range check (beyond it: infinity).
[[nodiscard]] Decoded<float> f32_from_json(const Json& v);
[[nodiscard]] Decoded<bool> bool_from_json(const Json& v);
[[nodiscard]] Decoded<std::string> string_from_json(const Json& v);

// "an array of length N"
[[nodiscard]] std::string array_of_length(std::size_t n);

// A JSON array of exactly N elements, each read by `read`.
template <class T, std::size_t N, class Read>
Decoded<std::array<T, N>> decode_fixed_array(const Json& v, Read&& read) {
    if (!v.is_array()) {
        return std::unexpected(invalid_type(v, array_of_length(N)));
    }
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        if (i == v.size()) {
            return std::unexpected(invalid_length(i, array_of_length(N)));
        }
        auto r = read(v[i]);
        if (!r) {
            return std::unexpected(std::move(r.error()));
        }
        out[i] = std::move(*r);
    }
    if (v.size() > N) {
        return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
    }
    return out;
}

// ---- records

// "struct Name": what a value that is neither object nor array fails to be.
[[nodiscard]] std::string expected_text(const RecordDecl& decl);

// Reads `v` into `*record`, an object of the declared record's type whose
// optional fields start out empty. An object is read member by member in
// ascending key order (so of several bad members the first key reports),
// unknown keys skipped or, in a strict record, refused; required fields never
// met are reported afterwards in declared order. An array gives the fields
// by position.
[[nodiscard]] Decoded<void> decode_record(const RecordDecl& decl, const Json& v, void* record);
[[nodiscard]] Decoded<void> decode_object(const RecordDecl& decl, const Json& object, void* record);
[[nodiscard]] Decoded<void> decode_record_array(const RecordDecl& decl, const Json& array,
                                                void* record);

// The fields of a variant given by position: `elements`, each read as the
// member of the same name would be. Too few fail with "struct <name> with N
// elements", too many with "N elements in sequence".
[[nodiscard]] Decoded<void> decode_variant_elements(const RecordDecl& fields, std::span<const Json> elements,
                                                    void* record);

// The first of several readers that takes the value; when none does, the
// untagged enumeration `name` reports that no form matched (the reasons of
// the failed tries are of no use to the model and are dropped).
template <class T, class... Read>
Decoded<T> read_untagged(std::string_view name, const Json& v, Read&&... tries) {
    Decoded<T> out = std::unexpected(DecodeError{});
    const bool matched = ((out = tries(v)).has_value() || ...);
    if (!matched) {
        return std::unexpected(no_matching_form(name));
    }
    return out;
}

// ---- enumerations told by variant name

// The variant a name selects; any other name fails with the list of names.
[[nodiscard]] Decoded<std::size_t> match_variant_name(const EnumDecl& decl, std::string_view name);

// A variant as the value names it: a string, or an object with one member
// whose key is the name and whose value (`content`, pointing into the value
// read) goes with it. `content` is null for the bare string.
struct NamedVariant {
    std::size_t index = 0;
    const Json* content = nullptr;
};
[[nodiscard]] Decoded<NamedVariant> decode_named_variant(const EnumDecl& decl, const Json& v);

// A variant that carries nothing: its name, or {"name": null}.
[[nodiscard]] Decoded<std::size_t> decode_unit_variant(const EnumDecl& decl, const Json& v);

// The fields of a variant that carries them, from its content: an object,
// read as the record `fields` declares.
[[nodiscard]] Decoded<void> read_struct_variant(const RecordDecl& fields, const Json* content,
                                                void* record);

// ---- enumerations told by a tag member

// A variant of an internally tagged enumeration as the value gives it: an
// object whose member `tag` names the variant among its fields, or an array
// whose first element names it before its fields by position. Everything
// beside the tag is set aside for the variant's reader.
struct TaggedVariant {
    std::size_t index = 0;
    const Json* object = nullptr;    // the object form, tag member included
    std::span<const Json> elements;  // the array form, after the tag
};

// The tag: a string naming a variant ("variant identifier" otherwise).
[[nodiscard]] Decoded<std::size_t> decode_variant_tag(const EnumDecl& decl, const Json& tag);
[[nodiscard]] Decoded<TaggedVariant> decode_tagged_variant(const EnumDecl& decl, const Json& v);

// The variant's fields from what its tag reader set aside: from the object by
// name (the tag is no field and is skipped), or from the elements by
// position.
[[nodiscard]] Decoded<void> read_tagged_fields(const RecordDecl& fields, const TaggedVariant& tagged,
                                               void* record);

}  // namespace tarvine::ai::wire
