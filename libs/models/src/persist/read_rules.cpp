#include "tarvine/models/persist/read_rules.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "tarvine/core/float_text.hpp"
#include "tarvine/core/number_format.hpp"
#include "tarvine/models/persist/debug_text.hpp"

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
    return invalid_type_text(found_text(found), expected);
}

ReadError invalid_value_text(std::string_view found, std::string_view expected) {
    return {fmt::format("invalid value: {}, expected {}", found, expected)};
}

ReadError invalid_value(const JsonValue& found, std::string_view expected) {
    return invalid_value_text(found_text(found), expected);
}

ReadError invalid_length(std::size_t n, std::string_view expected) {
    return {fmt::format("invalid length {}, expected {}", n, expected)};
}

ReadError unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
    if (variants.empty()) {
        return {fmt::format("unknown variant `{}`, there are no variants", name)};
    }
    return {fmt::format("unknown variant `{}`, expected {}", name, name_list(variants))};
}

ReadError unknown_field(std::string_view key, std::span<const std::string_view> fields) {
    if (fields.empty()) {
        return {fmt::format("unknown field `{}`, there are no fields", key)};
    }
    return {fmt::format("unknown field `{}`, expected {}", key, name_list(fields))};
}

ReadError no_matching_form(std::string_view name) {
    return {fmt::format("data did not match any variant of untagged enum {}", name)};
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
    if (const auto* d = v.get_if<double>()) return core::nearest_f32(*d);
    return std::unexpected(invalid_type(v, "f32"));
}

std::size_t field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].key == key) return i;
    }
    return kSkipField;
}

std::string struct_with_elements(const RecordShape& shape) {
    return struct_with_elements(shape.name, shape.fields.size());
}

std::string struct_with_elements(std::string_view name, std::size_t fields) {
    return fmt::format("struct {} with {} element{}", name, fields, fields == 1 ? "" : "s");
}

}  // namespace tarvine::models::persist
