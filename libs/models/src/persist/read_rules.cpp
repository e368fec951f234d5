#include "tarvine/models/persist/read_rules.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "tarvine/core/float_text.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/models/persist/debug_text.hpp"
#include "tarvine/models/persist/json_parser.hpp"

namespace tarvine::models::persist {

namespace {

template <class T>
ReadResult<T> read_integer(const JsonValue& v, std::string_view type) {
    if (const auto* u = v.get_if<std::uint64_t>()) {
        if (*u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            return std::unexpected(invalid_value(v, type));
        }
        return static_cast<T>(*u);
    }
    if (const auto* i = v.get_if<std::int64_t>()) {
        if constexpr (std::is_unsigned_v<T>) {
            if (*i < 0 || static_cast<std::uint64_t>(*i) > std::numeric_limits<T>::max()) {
                return std::unexpected(invalid_value(v, type));
            }
        } else {
            if (*i < std::numeric_limits<T>::min() || *i > std::numeric_limits<T>::max()) {
                return std::unexpected(invalid_value(v, type));
            }
        }
        return static_cast<T>(*i);
    }
    return std::unexpected(invalid_type(v, type));
}

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
std::string name_list(std::span<const std::string_view> names) {
    if (names.size() == 1) {
        return fmt::format("`{}`", names[0]);
    }
    if (names.size() == 2) {
        return fmt::format("`{}` or `{}`", names[0], names[1]);
    }
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", names[i]);
    }
    return out;
}

}  // namespace

std::string found_text(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Bool: return *v.get_if<bool>() ? "boolean `true`" : "boolean `false`";
        case JsonValue::Kind::Unsigned: return fmt::format("integer `{}`", *v.get_if<std::uint64_t>());
        case JsonValue::Kind::Signed: return fmt::format("integer `{}`", *v.get_if<std::int64_t>());
        case JsonValue::Kind::Float:
            return "floating point `" + core::float_error_text(*v.get_if<double>()) + "`";
        case JsonValue::Kind::String: return "string " + debug_quoted(*v.get_if<std::string>());
        case JsonValue::Kind::Array: return "sequence";
        case JsonValue::Kind::Object: return "map";
    }
    return "";
}

ReadError missing_field(std::string_view key) { return {fmt::format("missing field `{}`", key)}; }

ReadError duplicate_field(std::string_view key) {
    return {fmt::format("duplicate field `{}`", key)};
}

ReadError invalid_type_text(std::string_view found, std::string_view expected) {
    return {fmt::format("invalid type: {}, expected {}", found, expected)};
}

ReadError invalid_type(const JsonValue& found, std::string_view expected) {
    return placed(invalid_type_text(found_text(found), expected), found);
}

ReadError invalid_value_text(std::string_view found, std::string_view expected) {
    return {fmt::format("invalid value: {}, expected {}", found, expected)};
}

ReadError invalid_value(const JsonValue& found, std::string_view expected) {
    return placed(invalid_value_text(found_text(found), expected), found);
}

ReadError invalid_length(std::size_t n, std::string_view expected) {
    return {fmt::format("invalid length {}, expected {}", n, expected)};
}

ReadError unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    // The name comes from the file: shown bounded and escaped.
    if (variants.empty()) {
        return {fmt::format("unknown variant `{}`, there are no variants", debug_escaped(name))};
    }
    return {fmt::format("unknown variant `{}`, expected {}", debug_escaped(name), name_list(variants))};
}

ReadError unknown_field(std::string_view key, std::span<const std::string_view> fields) {
    if (fields.empty()) {
        return {fmt::format("unknown field `{}`, there are no fields", debug_escaped(key))};
    }
    return {fmt::format("unknown field `{}`, expected {}", debug_escaped(key), name_list(fields))};
}

ReadError no_matching_form(std::string_view what) {
    return {fmt::format("data did not match any form of {}", what)};
}

ModelError to_model_error(const ReadError& e, std::string_view text) {
    return ModelError::invalid_project_file(e.message + place_text(text, e.offset));
}

ReadError id_out_of_range(const JsonValue& v) {
    return invalid_value(v, fmt::format("an id no larger than {}", kMaxStoredId));
}

ReadResult<bool> read_bool(const JsonValue& v) {
    if (const bool* b = v.get_if<bool>()) return *b;
    return std::unexpected(invalid_type(v, "a boolean"));
}

ReadResult<std::string> read_string(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) return *s;
    return std::unexpected(invalid_type(v, "a string"));
}

ReadResult<std::string> read_path(const JsonValue& v) {
    if (const auto* s = v.get_if<std::string>()) return *s;
    return std::unexpected(invalid_type(v, "path string"));
}

ReadResult<std::uint8_t> read_u8(const JsonValue& v) { return read_integer<std::uint8_t>(v, "u8"); }
ReadResult<std::uint32_t> read_u32(const JsonValue& v) { return read_integer<std::uint32_t>(v, "u32"); }
ReadResult<std::uint64_t> read_u64(const JsonValue& v) { return read_integer<std::uint64_t>(v, "u64"); }
ReadResult<std::int32_t> read_i32(const JsonValue& v) { return read_integer<std::int32_t>(v, "i32"); }
ReadResult<std::int64_t> read_i64(const JsonValue& v) { return read_integer<std::int64_t>(v, "i64"); }

ReadResult<float> read_f32(const JsonValue& v) {
    if (const auto* u = v.get_if<std::uint64_t>()) return static_cast<float>(*u);
    if (const auto* i = v.get_if<std::int64_t>()) return static_cast<float>(*i);
    if (const auto* d = v.get_if<double>()) {
        // An infinity could never be saved again: refuse it here, where the
        // file can still be mended, not at the next save.
        const float f = core::nearest_f32(*d);
        if (!std::isfinite(f)) return std::unexpected(invalid_value(v, kFiniteF32));
        return f;
    }
    return std::unexpected(invalid_type(v, "f32"));
}

const JsonValue* find_f32_overflow(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Float:
            return std::isfinite(core::nearest_f32(*v.get_if<double>())) ? nullptr : &v;
        case JsonValue::Kind::Array:
            for (const JsonValue& e : *v.get_if<JsonArray>()) {
                if (const JsonValue* bad = find_f32_overflow(e)) return bad;
            }
            return nullptr;
        case JsonValue::Kind::Object:
            for (const JsonMember& m : *v.get_if<JsonObject>()) {
                if (const JsonValue* bad = find_f32_overflow(m.value)) return bad;
            }
            return nullptr;
        default: return nullptr;
    }
}

std::size_t field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].key == key) return i;
    }
    return kSkipField;
}

namespace {

// "EffectInstance" -> "effect instance".
std::string record_words(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out.push_back(' ');
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string record_text(const RecordShape& shape) {
    const std::string words = record_words(shape.name);
    const bool vowel = !words.empty() && std::string_view("aeiou").find(words.front()) != std::string_view::npos;
    return fmt::format("{} {} object", vowel ? "an" : "a", words);
}

std::string struct_with_elements(const RecordShape& shape) {
    const std::size_t n = shape.fields.size();
    return fmt::format("an array of {} {} field{}", n, record_words(shape.name), n == 1 ? "" : "s");
}

std::string struct_with_elements(std::string_view name, std::size_t fields) {
    return fmt::format("struct {} with {} element{}", name, fields, fields == 1 ? "" : "s");
}

}  // namespace tarvine::models::persist
