#pragma once

// The JSON Schema (draft 2020-12) of a declared argument record: the
// "parameters" document every edit tool is offered with. Every part is
// written inline where it is used; only a type met again inside its own
// schema becomes a reference, so nothing recurses for ever.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/ai/json.hpp"
#include "tarvine/ai/wire/declare.hpp"

namespace tarvine::ai::wire {

inline constexpr std::string_view kSchemaDialect = "https://json-schema.org/draft/2020-12/schema";

// Builds one document. Holds the types under construction, the root type
// and the definitions of the document; a fresh one for every document, so
// nothing carries over between tools.
class SchemaGenerator {
public:
    // The fragment that stands where a field, element or variant has type T
    // (defined with the types' faces in wire_type.hpp).
    template <class T>
    [[nodiscard]] Json subschema_for();

    // The fragment of a record or enumeration at a place of use: built in
    // full, or a reference when the type is already under construction.
    [[nodiscard]] Json record_subschema(const RecordDecl& decl);
    [[nodiscard]] Json enum_subschema(const EnumDecl& decl);

    // The parameters document of `decl` (the root), with "$schema", "title"
    // and, when some type contained itself, "$defs".
    [[nodiscard]] Json root_schema(const RecordDecl& decl);

private:
    template <class Decl>
    Json named_subschema(const Decl& decl);
    Json record_schema(const RecordDecl& decl);
    Json enum_schema(const EnumDecl& decl);
    Json build(const RecordDecl& decl) { return record_schema(decl); }
    Json build(const EnumDecl& decl) { return enum_schema(decl); }

    std::vector<const void*> under_construction_;
    const void* root_ = nullptr;
    Json definitions_ = Json::object();
    std::set<std::string> names_given_;
    std::map<const void*, std::string> name_of_;
};

// A fresh generator's document for `decl`.
[[nodiscard]] Json build_parameters_schema(const RecordDecl& decl);

// Puts `fragment` under "properties" as `name` and, unless `optional`,
// appends the name to "required" (each created when absent).
void insert_property(Json& schema, std::string_view name, bool optional, Json fragment);

// Sets "description" (the key) to `text`, unless the text is empty.
void schema_insert_metadata_if_nonempty(Json& schema, std::string_view key, std::string_view text);

// A fragment that also admits null.
[[nodiscard]] Json make_nullable(Json fragment);

// "minLength"/"maxLength" on a string fragment, "minItems"/"maxItems" on an
// array fragment (a "type" list holding the name counts); nothing on others.
void apply_length_bounds(Json& fragment, LengthBounds bounds);

}  // namespace tarvine::ai::wire
