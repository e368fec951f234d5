#include "tarvine/ai/wire/decode.hpp"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "tarvine/ai/wire/declare.hpp"
#include "tarvine/core/float_text.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/models/persist/debug_text.hpp"
#include "tarvine/models/persist/read_rules.hpp"

namespace tarvine::ai::wire {

namespace rules = models::persist;

namespace {

DecodeError from(rules::ReadError e) { return DecodeError{std::move(e.message)}; }

template <class T>
Decoded<T> unsigned_from_json(const Json& v, std::string_view type) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::numeric_limits<T>::max()) {
            return std::unexpected(invalid_value(v, type));
        }
        return static_cast<T>(u);
    }
    if (v.is_number_integer()) {
        // Signed: the parser keeps only negative integers in this form.
        const auto i = v.get<std::int64_t>();
        if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) {
            return std::unexpected(invalid_value(v, type));
        }
        return static_cast<T>(i);
    }
    return std::unexpected(invalid_type(v, type));
}

std::vector<std::string_view> field_names(const RecordDecl& decl) {
    std::vector<std::string_view> out;
    out.reserve(decl.fields.size());
    for (const FieldDecl& f : decl.fields) out.push_back(f.name);
    return out;
}

std::vector<std::string_view> variant_names(const EnumDecl& decl) {
    std::vector<std::string_view> out;
    out.reserve(decl.variants.size());
    for (const VariantDecl& v : decl.variants) out.push_back(v.name);
    return out;
}

}  // namespace

std::string found_text(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case Json::value_t::number_float:
            return "floating point `" + core::float_error_text(v.get<double>()) + "`";
        case Json::value_t::string: return "string " + rules::debug_quoted(v.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        case Json::value_t::binary: return "byte array";
        case Json::value_t::discarded: break;
    }
    return "unit";
}

std::string content_found_text(const Json& v) { return v.is_null() ? std::string("unit value") : found_text(v); }

DecodeError invalid_type(const Json& found, std::string_view expected) {
    return invalid_type_text(found_text(found), expected);
}
DecodeError invalid_type_text(std::string_view found, std::string_view expected) {
    return from(rules::invalid_type_text(found, expected));
}
DecodeError invalid_value(const Json& found, std::string_view expected) {
    return invalid_value_text(found_text(found), expected);
}
DecodeError invalid_value_text(std::string_view found, std::string_view expected) {
    return from(rules::invalid_value_text(found, expected));
}
DecodeError invalid_length(std::size_t n, std::string_view expected) {
    return from(rules::invalid_length(n, expected));
}
DecodeError missing_field(std::string_view name) { return from(rules::missing_field(name)); }
DecodeError unknown_field(std::string_view key, std::span<const std::string_view> fields) {
    return from(rules::unknown_field(key, fields));
}
DecodeError unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    return from(rules::unknown_variant(name, variants));
}
// The project file words this failure its own way; the model reads the
// untagged enumeration's name.
DecodeError no_matching_form(std::string_view name) {
    return DecodeError{fmt::format("data did not match any variant of untagged enum {}", name)};
}

Decoded<std::uint64_t> u64_from_json(const Json& v) { return unsigned_from_json<std::uint64_t>(v, "u64"); }
Decoded<std::uint32_t> u32_from_json(const Json& v) { return unsigned_from_json<std::uint32_t>(v, "u32"); }
Decoded<std::uint8_t> u8_from_json(const Json& v) { return unsigned_from_json<std::uint8_t>(v, "u8"); }

Decoded<double> f64_from_json(const Json& v) {
    if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
    if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
    if (v.is_number_float()) return v.get<double>();
    return std::unexpected(invalid_type(v, "f64"));
}

Decoded<float> f32_from_json(const Json& v) {
    if (v.is_number_unsigned()) return static_cast<float>(v.get<std::uint64_t>());
    if (v.is_number_integer()) return static_cast<float>(v.get<std::int64_t>());
    if (v.is_number_float()) return core::nearest_f32(v.get<double>());
    return std::unexpected(invalid_type(v, "f32"));
}

Decoded<bool> bool_from_json(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return std::unexpected(invalid_type(v, "a boolean"));
}

Decoded<std::string> string_from_json(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::unexpected(invalid_type(v, "a string"));
}

std::string array_of_length(std::size_t n) { return fmt::format("an array of length {}", n); }

std::string expected_text(const RecordDecl& decl) { return fmt::format("struct {}", decl.name); }

Decoded<void> decode_record(const RecordDecl& decl, const Json& v, void* record) {
    if (v.is_object()) {
        return decode_object(decl, v, record);
    }
    if (v.is_array()) {
        return decode_record_array(decl, v, record);
    }
    return std::unexpected(invalid_type(v, expected_text(decl)));
}

Decoded<void> decode_object(const RecordDecl& decl, const Json& object, void* record) {
    std::vector<bool> seen(decl.fields.size(), false);
    // The object keeps its keys in byte order, which is the order of visit.
    for (const auto& [key, value] : object.items()) {
        std::size_t i = 0;
        while (i < decl.fields.size() && decl.fields[i].name != key) ++i;
        if (i == decl.fields.size()) {
            if (decl.strict) {
                const auto names = field_names(decl);
                return std::unexpected(unknown_field(key, names));
            }
            continue;
        }
        seen[i] = true;
        if (auto r = decl.fields[i].read(value, record); !r) {
            return r;
        }
    }
    for (std::size_t i = 0; i < decl.fields.size(); ++i) {
        if (!seen[i] && !decl.fields[i].optional()) {
            return std::unexpected(missing_field(decl.fields[i].name));
        }
    }
    return {};
}

Decoded<void> decode_record_array(const RecordDecl& decl, const Json& array, void* record) {
    const std::size_t n = decl.fields.size();
    const std::size_t given = array.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < given) {
            if (auto r = decl.fields[i].read(array[i], record); !r) {
                return r;
            }
        } else if (decl.fields[i].status != FieldStatus::Tail) {
            return std::unexpected(
                invalid_length(given, rules::struct_with_elements(decl.name, n)));
        }
    }
    if (given > n) {
        return std::unexpected(invalid_length(given, "fewer elements in array"));
    }
    return {};
}

Decoded<void> decode_variant_elements(const RecordDecl& fields, std::span<const Json> elements, void* record) {
    const std::size_t n = fields.fields.size();
    const std::size_t given = elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < given) {
            if (auto r = fields.fields[i].read(elements[i], record); !r) {
                return r;
            }
        } else if (fields.fields[i].status != FieldStatus::Tail) {
            return std::unexpected(invalid_length(given, rules::struct_with_elements(fields.name, n)));
        }
    }
    if (given > n) {
        return std::unexpected(invalid_length(given, fmt::format("{} element{} in sequence", n, n == 1 ? "" : "s")));
    }
    return {};
}

Decoded<std::size_t> match_variant_name(const EnumDecl& decl, std::string_view name) {
    for (std::size_t i = 0; i < decl.variants.size(); ++i) {
        if (decl.variants[i].name == name) return i;
    }
    const auto names = variant_names(decl);
    return std::unexpected(unknown_variant(name, names));
}

Decoded<NamedVariant> decode_named_variant(const EnumDecl& decl, const Json& v) {
    if (v.is_string()) {
        auto i = match_variant_name(decl, v.get_ref<const std::string&>());
        if (!i) return std::unexpected(std::move(i.error()));
        return NamedVariant{*i, nullptr};
    }
    if (v.is_object()) {
        if (v.size() != 1) {
            return std::unexpected(invalid_value_text("map", "map with a single key"));
        }
        const auto member = v.begin();
        auto i = match_variant_name(decl, member.key());
        if (!i) return std::unexpected(std::move(i.error()));
        return NamedVariant{*i, &member.value()};
    }
    return std::unexpected(invalid_type(v, "string or map"));
}

Decoded<std::size_t> decode_unit_variant(const EnumDecl& decl, const Json& v) {
    auto named = decode_named_variant(decl, v);
    if (!named) return std::unexpected(std::move(named.error()));
    if (named->content != nullptr && !named->content->is_null()) {
        return std::unexpected(invalid_type(*named->content, "unit"));
    }
    return named->index;
}

Decoded<void> read_struct_variant(const RecordDecl& fields, const Json* content, void* record) {
    if (content == nullptr) {
        return std::unexpected(invalid_type_text("unit variant", "struct variant"));
    }
    if (!content->is_object()) {
        return std::unexpected(invalid_type(*content, "struct variant"));
    }
    return decode_object(fields, *content, record);
}

Decoded<std::size_t> decode_variant_tag(const EnumDecl& decl, const Json& tag) {
    if (!tag.is_string()) {
        return std::unexpected(invalid_type(tag, "variant identifier"));
    }
    return match_variant_name(decl, tag.get_ref<const std::string&>());
}

Decoded<TaggedVariant> decode_tagged_variant(const EnumDecl& decl, const Json& v) {
    const std::string tag(decl.tag);
    if (v.is_object()) {
        const auto member = v.find(tag);
        if (member == v.end()) {
            return std::unexpected(missing_field(tag));
        }
        auto i = decode_variant_tag(decl, *member);
        if (!i) return std::unexpected(std::move(i.error()));
        return TaggedVariant{.index = *i, .object = &v, .elements = {}};
    }
    if (v.is_array()) {
        const auto& elements = v.get_ref<const Json::array_t&>();
        if (elements.empty()) {
            return std::unexpected(missing_field(tag));
        }
        auto i = decode_variant_tag(decl, elements.front());
        if (!i) return std::unexpected(std::move(i.error()));
        return TaggedVariant{.index = *i, .object = nullptr,
                             .elements = std::span<const Json>(elements).subspan(1)};
    }
    return std::unexpected(invalid_type(v, fmt::format("internally tagged enum {}", decl.name)));
}

Decoded<void> read_tagged_fields(const RecordDecl& fields, const TaggedVariant& tagged, void* record) {
    if (tagged.object != nullptr) {
        return decode_object(fields, *tagged.object, record);
    }
    return decode_variant_elements(fields, tagged.elements, record);
}

}  // namespace tarvine::ai::wire
