#pragma once

#include <expected>
#include <filesystem>

#include "tarvine/models/model_error.hpp"
#include "tarvine/models/persist/io_error.hpp"
#include "tarvine/models/persist/json_value.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/template.hpp"

// The template document ("template.tarvinet"): its written form, its
// reading, and the gate on its own schema kind "tarvine.template".
namespace tarvine::models::templates {

// {"schema", "id", "meta", "project"}, the schema always written as the
// current template header whatever the template holds.
void write_template(persist::JsonWriter& w, const Template& t);
// "name" always; "author", "tags", "cover", "description" only when present.
void write_template_meta(persist::JsonWriter& w, const TemplateMeta& m);

// The records of a template document, each in the map or the array form.
[[nodiscard]] persist::ReadResult<Template> read_template(const persist::JsonValue& v);
[[nodiscard]] persist::ReadResult<TemplateMeta> read_template_meta(const persist::JsonValue& v);
[[nodiscard]] persist::ReadResult<TemplateCategory> read_template_category(const persist::JsonValue& v);

// Kind exactly "tarvine.template" at version 1 or 2 passes; anything else is
// UnsupportedSchema expecting the current template header.
[[nodiscard]] std::expected<void, ModelError> check_template_schema(const ProjectSchema& schema);

// Writes the document through the atomic save: the file holds the old
// document or the whole new one, never a truncated mix. A writing failure
// touches nothing on disk.
[[nodiscard]] std::expected<void, persist::IoError> to_json(const Template& t,
                                                           const std::filesystem::path& path);

// Loads and gates a template document, then restores its timeline's main
// track and track order.
[[nodiscard]] std::expected<Template, ModelError> from_json(const std::filesystem::path& path);

}  // namespace tarvine::models::templates
