#include "tarvine/models/template_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "tarvine/models/persist/atomic_save.hpp"
#include "tarvine/models/persist/document_header.hpp"
#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/project_records.hpp"
#include "tarvine/models/persist/records.hpp"
#include "tarvine/fs/utf8.hpp"

namespace tarvine::models::templates {

namespace {

using persist::FieldRule;
using persist::JsonObject;
using persist::JsonValue;
using persist::JsonWriter;
using persist::ReadError;
using persist::ReadResult;

constexpr std::array<FieldRule, 4> kTemplateFields = {{
    {"schema"},
    {"id"},
    {"meta"},
    {"project"},
}};
constexpr persist::RecordShape kTemplateShape{"Template", kTemplateFields};

constexpr std::array<FieldRule, 6> kMetaFields = {{
    {"name"},
    {"author", true, true},
    {"category", true, true},
    {"tags", true, true},
    {"cover", true, true},
    {"description", true, true},
}};
constexpr persist::RecordShape kMetaShape{"TemplateMeta", kMetaFields};

template <class T>
ReadResult<void> assign(T& field, ReadResult<T>&& r) {
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    field = std::move(*r);
    return {};
}

std::expected<std::string, persist::IoError> read_text_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(persist::IoError::from_errno(errno));
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            return std::unexpected(persist::IoError::from_errno(err));
        }
        if (n == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!fs::is_valid_utf8(text)) {
        return std::unexpected(persist::IoError{persist::IoErrorKind::InvalidData,
                                                "stream did not contain valid UTF-8"});
    }
    return text;
}

}  // namespace

void write_template_meta(JsonWriter& w, const TemplateMeta& m) {
    w.begin_object();
    w.field_string("name", m.name);
    if (m.author) {
        w.field_string("author", *m.author);
    }
    w.key("category");
    w.write_unit_variant(file_name(m.category));
    if (!m.tags.empty()) {
        w.key("tags");
        w.begin_array();
        for (const std::string& tag : m.tags) {
            w.element();
            w.write_string(tag);
        }
        w.end_array();
    }
    if (m.cover) {
        w.key("cover");
        persist::write_rational_time(w, *m.cover);
    }
    if (m.description) {
        w.field_string("description", *m.description);
    }
    w.end_object();
}

void write_template(JsonWriter& w, const Template& t) {
    w.begin_object();
    w.key("schema");
    // A template loaded from an older document, or with extensions, is
    // written with the current header and none.
    persist::write_schema(w, template_schema());
    w.field_u64("id", t.id.value);
    w.key("meta");
    write_template_meta(w, t.meta);
    w.key("project");
    persist::serialize_project(w, t.project);
    w.end_object();
}

ReadResult<TemplateCategory> read_template_category(const JsonValue& v) {
    const auto names = template_category_names();
    const auto by_name = [&](std::string_view name) -> ReadResult<TemplateCategory> {
        if (auto c = template_category_from_name(name)) {
            return *c;
        }
        return std::unexpected(persist::unknown_variant(name, names));
    };
    if (const std::string* s = v.get_if<std::string>()) {
        return by_name(*s);
    }
    if (const JsonObject* o = v.get_if<JsonObject>()) {
        if (o->size() != 1) {
            return std::unexpected(persist::invalid_value(v, "map with a single key"));
        }
        const auto& member = *o->begin();
        auto c = by_name(member.key);
        if (!c) {
            return c;
        }
        if (!member.value.is_null()) {
            return std::unexpected(persist::invalid_type(member.value, "unit"));
        }
        return c;
    }
    return std::unexpected(persist::invalid_type(v, "string or map"));
}

ReadResult<TemplateMeta> read_template_meta(const JsonValue& v) {
    TemplateMeta m;
    auto r = persist::read_record(v, kMetaShape, [&](std::size_t field, const JsonValue& value) -> ReadResult<void> {
        switch (field) {
            case 0: return assign(m.name, persist::read_string(value));
            case 1: return assign(m.author, persist::read_optional(value, persist::read_string));
            case 2: return assign(m.category, read_template_category(value));
            case 3: return assign(m.tags, persist::read_list(value, persist::read_string));
            case 4: return assign(m.cover, persist::read_optional(value, persist::read_rational_time));
            default: return assign(m.description, persist::read_optional(value, persist::read_string));
        }
    });
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    return m;
}

ReadResult<Template> read_template(const JsonValue& v) {
    Template t;
    auto r = persist::read_record(v, kTemplateShape, [&](std::size_t field, const JsonValue& value) -> ReadResult<void> {
        switch (field) {
            case 0: return assign(t.schema, persist::read_schema_record(value));
            case 1: return assign(t.id, persist::read_id<TemplateId>(value));
            case 2: return assign(t.meta, read_template_meta(value));
            default: return assign(t.project, persist::read_project(value));
        }
    });
    if (!r) {
        return std::unexpected(std::move(r.error()));
    }
    return t;
}

std::expected<void, ModelError> check_template_schema(const ProjectSchema& schema) {
    if (schema.kind == kTemplateKind && (schema.version == 1 || schema.version == 2)) {
        return {};
    }
    return std::unexpected(model_error::UnsupportedSchema{schema, template_schema()});
}

std::expected<void, persist::IoError> to_json(const Template& t, const std::filesystem::path& path) {
    JsonWriter w(8 * 1024);
    write_template(w, t);
    auto text = std::move(w).finish();
    if (!text) {
        return std::unexpected(persist::IoError{persist::IoErrorKind::Other, text.error().message});
    }
    return persist::atomic_write_project(path, *text);
}

std::expected<Template, ModelError> from_json(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) {
        return std::unexpected(persist::to_model_error(text.error()));
    }
    auto root = persist::parse_json(*text);
    if (!root) {
        return std::unexpected(ModelError::invalid_project_file(root.error().message));
    }
    // No legacy root and no filling of an empty kind: a template is gated
    // on its header exactly as written.
    auto schema = persist::read_schema(*root, *text);
    if (!schema) {
        return std::unexpected(schema.error());
    }
    if (auto gate = check_template_schema(*schema); !gate) {
        return std::unexpected(gate.error());
    }
    auto t = read_template(*root);
    if (!t) {
        return std::unexpected(persist::to_model_error(t.error(), *text));
    }
    // A template becomes the user's project when it is filled: its
    // references are held to the same standard as a project's.
    if (auto refs = persist::repair_project_references(t->project); !refs) {
        return std::unexpected(refs.error());
    }
    t->project.timeline.ensure_single_main_track();
    t->project.timeline.sort_track_order();
    return std::move(*t);
}

}  // namespace tarvine::models::templates
