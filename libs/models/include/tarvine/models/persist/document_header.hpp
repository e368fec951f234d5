#pragma once

// The header of project documents: the "schema" record's written and read
// forms, the legacy root, the version gate and the migration, and the opening
// road up to the point where the Project record is decoded.

#include <cstdint>
#include <expected>
#include <string_view>

#include "tarvine/models/model_error.hpp"
#include "tarvine/models/persist/json_value.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/schema.hpp"

namespace tarvine::models::persist {

// {"version", "kind", "extensions" (only when not empty)}.
void write_schema(JsonWriter& w, const ProjectSchema& schema);

// The schema a save writes for a project: version 2, kind "tarvine.project",
// and the project's own extensions, whatever version and kind it was read with.
[[nodiscard]] ProjectSchema saved_schema(const ProjectSchema& project_schema);

// The record form alone (template documents): an object with "version",
// "kind" and optional "extensions", or the array [version, kind, extensions?].
[[nodiscard]] ReadResult<ProjectSchema> read_schema_record(const JsonValue& v);

// The project header's forms, tried in order: the record form, then a bare
// version number (kind "tarvine.project"). Neither gives "data did not match
// any variant of untagged enum Repr".
[[nodiscard]] ReadResult<ProjectSchema> read_schema_value(const JsonValue& v);

// Takes the project out of a legacy root {"project": {...}, "version": N}
// (a root with "project" and "version" but no "schema" and no
// "schema_version"), giving it N as a bare-number schema where it has none.
// Any other root is left as it is. Never fails.
void unwrap_legacy_document(JsonValue& root);

// The root's "schema" (else "schema_version"), decoded by read_schema_value.
// Fails with "missing schema" or "invalid schema: " + the reason.
// `text`, the document the root was parsed from, lets the error name its place.
[[nodiscard]] std::expected<ProjectSchema, ModelError> read_schema(const JsonValue& root,
                                                                   std::string_view text = {});

// Kind "tarvine.project" and version 1 or 2 pass; anything else is
// UnsupportedSchema with the current schema as the expected one.
[[nodiscard]] std::expected<void, ModelError> check_schema(const ProjectSchema& schema);

// Brings a document of an accepted version to the current one, one version
// step at a time. The only step, 1 to 2, changes nothing.
void migrate_project_document(JsonValue& root, std::uint32_t version);

// A project document whose header has been read and gated: the root to decode
// as the Project record and the schema to put into it.
struct ProjectDocument {
    JsonValue root;
    ProjectSchema schema;
};

// The opening road from the text to the record decoding: parse, legacy
// unwrap, read the schema, fill an empty kind, gate, migrate.
[[nodiscard]] std::expected<ProjectDocument, ModelError> open_project_document(std::string_view text);

}  // namespace tarvine::models::persist
