#include "tarvine/models/persist/document_header.hpp"

#include <array>

#include "tarvine/models/persist/json_parser.hpp"

namespace tarvine::models::persist {

void write_schema(JsonWriter& w, const ProjectSchema& schema) {
    w.begin_object();
    w.field_u32("version", schema.version);
    w.field_string("kind", schema.kind);
    if (!schema.extensions.empty()) {
        w.key("extensions");
        w.begin_array();
        for (const std::string& e : schema.extensions) {
            w.element();
            w.write_string(e);
        }
        w.end_array();
    }
    w.end_object();
}

ProjectSchema saved_schema(const ProjectSchema& project_schema) {
    ProjectSchema out = ProjectSchema::current();
    out.extensions = project_schema.extensions;
    return out;
}

ReadResult<ProjectSchema> read_schema_record(const JsonValue& v) {
    static constexpr std::array<FieldRule, 3> kFields{{
        {"version", false, false},
        {"kind", false, false},
        {"extensions", true, true},
    }};
    static constexpr RecordShape kShape{"ProjectSchema", kFields};
    ProjectSchema out;
    auto r = read_record(v, kShape, [&](std::size_t field, const JsonValue& value) -> ReadResult<void> {
        switch (field) {
            case 0: {
                auto version = read_u32(value);
                if (!version) return std::unexpected(std::move(version.error()));
                out.version = *version;
                return {};
            }
            case 1: {
                auto kind = read_string(value);
                if (!kind) return std::unexpected(std::move(kind.error()));
                out.kind = std::move(*kind);
                return {};
            }
            default: {
                auto ext = read_list(value, read_string);
                if (!ext) return std::unexpected(std::move(ext.error()));
                out.extensions = std::move(*ext);
                return {};
            }
        }
    });
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    return out;
}

ReadResult<ProjectSchema> read_schema_value(const JsonValue& v) {
    return read_untagged<ProjectSchema>(v, "a schema header (an object or a version number)", read_schema_record,
                                        [](const JsonValue& x) -> ReadResult<ProjectSchema> {
                                            auto version = read_u32(x);
                                            if (!version) {
                                                return std::unexpected(std::move(version.error()));
                                            }
                                            return ProjectSchema{
                                                *version, std::string(ProjectSchema::kProjectKind), {}};
                                        });
}

void unwrap_legacy_document(JsonValue& root) {
    JsonObject* outer = root.get_if<JsonObject>();
    if (outer == nullptr || !outer->contains("project") || !outer->contains("version") ||
        outer->contains("schema") || outer->contains("schema_version")) {
        return;
    }
    std::optional<std::uint64_t> legacy_version;
    const JsonValue* version = outer->find("version");
    if (const auto* u = version->get_if<std::uint64_t>()) {
        legacy_version = *u;
    } else if (const auto* i = version->get_if<std::int64_t>(); i != nullptr && *i >= 0) {
        legacy_version = static_cast<std::uint64_t>(*i);  // "-0"
    }
    JsonValue inner = std::move(*outer->find("project"));
    root = std::move(inner);
    JsonObject* project = root.get_if<JsonObject>();
    if (project == nullptr || !legacy_version) {
        return;
    }
    bool set = false;
    if (!project->contains("schema") && !project->contains("schema_version")) {
        set = true;
    } else if (const JsonValue* schema = project->find("schema")) {
        // A placeholder header of version 0 gives way to the legacy version.
        if (const JsonValue* v = schema->find("version")) {
            const auto* u = v->get_if<std::uint64_t>();
            const auto* i = v->get_if<std::int64_t>();
            set = (u != nullptr && *u == 0) || (i != nullptr && *i == 0);
        }
    }
    if (set) {
        project->insert_or_assign("schema", JsonValue(*legacy_version));
    }
}

std::expected<ProjectSchema, ModelError> read_schema(const JsonValue& root, std::string_view text) {
    const JsonValue* value = root.find("schema");
    if (value == nullptr) {
        value = root.find("schema_version");
    }
    if (value == nullptr) {
        return std::unexpected(ModelError::invalid_project_file("missing schema"));
    }
    auto schema = read_schema_value(*value);
    if (!schema) {
        return std::unexpected(ModelError::invalid_project_file("invalid schema: " + schema.error().message +
                                                                place_text(text, schema.error().offset)));
    }
    return std::move(*schema);
}

std::expected<void, ModelError> check_schema(const ProjectSchema& schema) {
    if (schema.kind == ProjectSchema::kProjectKind && (schema.version == 1 || schema.version == 2)) {
        return {};
    }
    return std::unexpected(ModelError(model_error::UnsupportedSchema{schema, ProjectSchema::current()}));
}

void migrate_project_document(JsonValue& root, std::uint32_t version) {
    (void)root;
    while (version < ProjectSchema::kCurrentVersion) {
        switch (version) {
            case 1:
                // Version 2 reads every version 1 document as it is.
                break;
            default:
                break;
        }
        ++version;
    }
}

std::expected<ProjectDocument, ModelError> open_project_document(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) {
        return std::unexpected(ModelError::invalid_project_file(std::move(parsed.error().message)));
    }
    ProjectDocument doc{std::move(*parsed), {}};
    unwrap_legacy_document(doc.root);
    auto schema = read_schema(doc.root, text);
    if (!schema) {
        return std::unexpected(std::move(schema.error()));
    }
    doc.schema = std::move(*schema);
    if (doc.schema.kind.empty()) {
        doc.schema.kind = std::string(ProjectSchema::kProjectKind);
    }
    if (auto gate = check_schema(doc.schema); !gate) {
        return std::unexpected(std::move(gate.error()));
    }
    migrate_project_document(doc.root, doc.schema.version);
    return doc;
}

}  // namespace tarvine::models::persist
