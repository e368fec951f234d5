#include "tarvine/ai/wire/schema.hpp"

#include <algorithm>
#include <string>

namespace tarvine::ai::wire {

namespace {

bool type_names(const Json& type, std::string_view name) {
    if (type.is_string()) return type.get_ref<const std::string&>() == name;
    if (type.is_array()) {
        return std::any_of(type.begin(), type.end(), [&](const Json& t) {
            return t.is_string() && t.get_ref<const std::string&>() == name;
        });
    }
    return false;
}

bool admits_null(const Json& entry) {
    return entry.is_object() && entry.contains("type") && type_names(entry.at("type"), "null");
}

}  // namespace

void insert_property(Json& schema, std::string_view name, bool optional, Json fragment) {
    const std::string key(name);
    if (!schema.contains("properties")) schema["properties"] = Json::object();
    schema["properties"][key] = std::move(fragment);
    if (!optional) {
        if (!schema.contains("required")) schema["required"] = Json::array();
        schema["required"].push_back(key);
    }
}

void schema_insert_metadata_if_nonempty(Json& schema, std::string_view key, std::string_view text) {
    // A boolean schema has no room for words.
    if (!text.empty() && schema.is_object()) {
        schema[std::string(key)] = std::string(text);
    }
}

Json make_nullable(Json fragment) {
    if (fragment.is_boolean()) {
        if (fragment.get<bool>()) return fragment;
        return Json{{"type", "null"}};
    }
    if (!fragment.is_object()) {
        return fragment;
    }
    if (fragment.size() == 1 && fragment.contains("anyOf") && fragment["anyOf"].is_array()) {
        const Json& any = fragment["anyOf"];
        if (std::any_of(any.begin(), any.end(), admits_null)) return fragment;
    }
    for (const char* k : {"if", "allOf", "anyOf", "oneOf", "$ref"}) {
        if (fragment.contains(k)) {
            Json any = Json::array();
            any.push_back(std::move(fragment));
            any.push_back(Json{{"type", "null"}});
            return Json{{"anyOf", std::move(any)}};
        }
    }
    if (auto t = fragment.find("type"); t != fragment.end()) {
        if (t->is_string() && t->get_ref<const std::string&>() != "null") {
            *t = Json::array({*t, "null"});
        } else if (t->is_array() && !type_names(*t, "null")) {
            t->push_back("null");
        }
    }
    if (auto c = fragment.find("const"); c != fragment.end()) {
        Json value = std::move(*c);
        fragment.erase(c);
        if (!value.is_null()) {
            fragment["enum"] = Json::array({std::move(value), nullptr});
        }
    } else if (auto e = fragment.find("enum"); e != fragment.end() && e->is_array()) {
        if (std::none_of(e->begin(), e->end(), [](const Json& x) { return x.is_null(); })) {
            e->push_back(nullptr);
        }
    }
    return fragment;
}

void apply_length_bounds(Json& fragment, LengthBounds bounds) {
    if (!fragment.is_object() || !fragment.contains("type")) return;
    const Json& type = fragment["type"];
    if (type_names(type, "string")) {
        fragment["minLength"] = bounds.min;
        fragment["maxLength"] = bounds.max;
    }
    if (type_names(type, "array")) {
        fragment["minItems"] = bounds.min;
        fragment["maxItems"] = bounds.max;
    }
}

Json SchemaGenerator::record_subschema(const RecordDecl& decl) { return named_subschema(decl); }

Json SchemaGenerator::enum_subschema(const EnumDecl& decl) { return named_subschema(decl); }

template <class Decl>
Json SchemaGenerator::named_subschema(const Decl& decl) {
    const void* id = &decl;
    const bool pending =
        std::find(under_construction_.begin(), under_construction_.end(), id) != under_construction_.end();
    if (!pending) {
        under_construction_.push_back(id);
        Json schema = build(decl);
        under_construction_.pop_back();
        return schema;
    }
    // The type contains itself: refer to it instead of nesting for ever.
    if (id == root_) {
        return Json{{"$ref", "#"}};
    }
    auto named = name_of_.find(id);
    if (named == name_of_.end()) {
        std::string name(decl.name);
        for (int n = 2; names_given_.contains(name); ++n) {
            name = std::string(decl.name) + std::to_string(n);
        }
        names_given_.insert(name);
        named = name_of_.emplace(id, name).first;
    }
    const std::string name = named->second;
    if (!definitions_.contains(name)) {
        // Held by a placeholder while built, so the uses inside it refer.
        definitions_[name] = false;
        Json schema = build(decl);
        definitions_[name] = std::move(schema);
    }
    return Json{{"$ref", "#/$defs/" + name}};
}

Json SchemaGenerator::record_schema(const RecordDecl& decl) {
    Json schema{{"type", "object"}};
    if (decl.strict) {
        schema["additionalProperties"] = false;
    }
    for (const FieldDecl& f : decl.fields) {
        Json fragment = f.schema(*this);
        schema_insert_metadata_if_nonempty(fragment, "description", f.description);
        if (f.bounds) {
            apply_length_bounds(fragment, *f.bounds);
        }
        insert_property(schema, f.name, f.optional(), std::move(fragment));
    }
    schema_insert_metadata_if_nonempty(schema, "description", decl.description);
    return schema;
}

Json SchemaGenerator::enum_schema(const EnumDecl& decl) {
    Json schema;
    switch (decl.form) {
        case EnumForm::Named: {
            const bool plain = std::all_of(decl.variants.begin(), decl.variants.end(), [](const VariantDecl& v) {
                return v.fields == nullptr && v.description.empty();
            });
            if (plain) {
                Json names = Json::array();
                for (const VariantDecl& v : decl.variants) names.push_back(std::string(v.name));
                schema = Json{{"type", "string"}, {"enum", std::move(names)}};
                break;
            }
            Json one_of = Json::array();
            Json undescribed = Json::array();
            for (const VariantDecl& v : decl.variants) {
                if (v.fields == nullptr && v.description.empty()) undescribed.push_back(std::string(v.name));
            }
            if (!undescribed.empty()) {
                one_of.push_back(Json{{"type", "string"}, {"enum", std::move(undescribed)}});
            }
            for (const VariantDecl& v : decl.variants) {
                if (v.fields == nullptr) {
                    if (v.description.empty()) continue;
                    one_of.push_back(Json{{"type", "string"},
                                          {"const", std::string(v.name)},
                                          {"description", std::string(v.description)}});
                    continue;
                }
                Json entry{{"type", "object"},
                           {"properties", Json{{std::string(v.name), record_schema(*v.fields)}}},
                           {"required", Json::array({std::string(v.name)})},
                           {"additionalProperties", false}};
                schema_insert_metadata_if_nonempty(entry, "description", v.description);
                one_of.push_back(std::move(entry));
            }
            schema = Json{{"oneOf", std::move(one_of)}};
            break;
        }
        case EnumForm::Tagged: {
            Json one_of = Json::array();
            for (const VariantDecl& v : decl.variants) {
                Json entry = v.fields != nullptr ? record_schema(*v.fields) : Json{{"type", "object"}};
                entry["type"] = "object";
                if (!entry.contains("properties")) entry["properties"] = Json::object();
                const std::string tag(decl.tag);
                entry["properties"][tag] = Json{{"type", "string"}, {"const", std::string(v.name)}};
                if (!entry.contains("required")) entry["required"] = Json::array();
                entry["required"].insert(entry["required"].begin(), tag);
                schema_insert_metadata_if_nonempty(entry, "description", v.description);
                one_of.push_back(std::move(entry));
            }
            schema = Json{{"oneOf", std::move(one_of)}};
            break;
        }
        case EnumForm::Untagged: {
            Json any_of = Json::array();
            for (const VariantDecl& v : decl.variants) {
                Json entry = v.content_schema != nullptr ? v.content_schema(*this) : Json::object();
                schema_insert_metadata_if_nonempty(entry, "description", v.description);
                any_of.push_back(std::move(entry));
            }
            schema = Json{{"anyOf", std::move(any_of)}};
            break;
        }
    }
    schema_insert_metadata_if_nonempty(schema, "description", decl.description);
    return schema;
}

Json SchemaGenerator::root_schema(const RecordDecl& decl) {
    root_ = &decl;
    under_construction_.push_back(&decl);
    Json schema = record_schema(decl);
    under_construction_.pop_back();
    if (!schema.contains("title")) {
        schema["title"] = std::string(decl.name);
    }
    schema["$schema"] = std::string(kSchemaDialect);
    if (!definitions_.empty()) {
        Json& defs = schema["$defs"];
        if (!defs.is_object()) defs = Json::object();
        for (auto& [name, def] : definitions_.items()) defs[name] = def;
    }
    return schema;
}

Json build_parameters_schema(const RecordDecl& decl) {
    SchemaGenerator g;
    return g.root_schema(decl);
}

}  // namespace tarvine::ai::wire
