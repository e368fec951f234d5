#pragma once

// The project document's own records (project, metadata, media pool,
// timeline, tracks, markers, canvas), and whole-project save and load.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "tarvine/models/model_error.hpp"
#include "tarvine/models/persist/io_error.hpp"
#include "tarvine/models/persist/json_value.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/persist/records.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::models::persist {

// ---- writers (skip rules applied; keyed collections as sorted pairs)

void write_media_source(JsonWriter& w, const MediaSource& m);
void write_marker(JsonWriter& w, const Marker& m);
void write_canvas(JsonWriter& w, const CanvasSettings& c);
void write_track(JsonWriter& w, const Track& t);
void write_timeline(JsonWriter& w, const Timeline& t);
void write_metadata(JsonWriter& w, const ProjectMetadata& m);
// The root record with the project's own schema, or with `schema` in its
// place (a save writes the current version without copying the project).
void serialize_project(JsonWriter& w, const Project& p);
void serialize_project(JsonWriter& w, const Project& p, const ProjectSchema& schema);

// ---- readers (form only; references are checked by the opening road)

[[nodiscard]] ReadResult<MediaSource> read_media_source(const JsonValue& v);
[[nodiscard]] ReadResult<Track> read_track(const JsonValue& v);
[[nodiscard]] ReadResult<Marker> read_marker(const JsonValue& v);
[[nodiscard]] ReadResult<CanvasSettings> read_canvas(const JsonValue& v);
[[nodiscard]] ReadResult<Timeline> read_timeline(const JsonValue& v);
[[nodiscard]] ReadResult<ProjectMetadata> read_metadata(const JsonValue& v);
// "schema" and "schema_version" fill the same field (both present: the
// duplicate-field error naming `schema`).
[[nodiscard]] ReadResult<Project> read_project(const JsonValue& v);
// The field index of a root key (0..5), kSkipField for any other key.
[[nodiscard]] std::size_t project_field_ident(std::string_view key);

// ---- whole documents

// Checks the references a decoded project holds and repairs what can be
// rebuilt: a pool, track or clip stored under a key other than its own id,
// and one clip id on two tracks, are refused (InvalidProjectFile); the clip
// index is rebuilt from the tracks' clips and the track order is made to list
// every track exactly once (first mention kept, tracks it lacks appended in
// id order).
[[nodiscard]] std::expected<void, ModelError> repair_project_references(Project& p);

// The document bytes of a save: the project with the current schema
// (keeping its extensions), then one line feed.
[[nodiscard]] std::expected<std::string, IoError> serialize_project_document(const Project& p);

// Writes the project (current schema, its own extensions) and replaces the
// file atomically; a writing failure leaves the disk untouched.
[[nodiscard]] std::expected<void, IoError> save_project(const Project& p,
                                                        const std::filesystem::path& destination);

// The opening road from the text: parse, legacy root, schema gate and
// migration, decode, the header's schema put in, references checked and
// repaired, then a single main track and the sorted track order.
[[nodiscard]] std::expected<Project, ModelError> decode_project_document(std::string_view text);

// Reads the whole file; unreadable bytes or text that is not UTF-8 are an
// invalid project file; then decode_project_document.
[[nodiscard]] std::expected<Project, ModelError> load_project(const std::filesystem::path& path);

}  // namespace tarvine::models::persist
