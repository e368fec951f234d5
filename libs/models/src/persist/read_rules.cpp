#include "tarvine/models/persist/read_rules.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "number_text.hpp"
#include "tarvine/models/persist/debug_text.hpp"

namespace tarvine::models::persist {

namespace {

std::string float_found_text(double d) {
    char buf[detail::kNumberBufferSize];
    char* end = detail::json_float_text(d, buf);
    std::string s(buf, end);
    if (const auto e = s.find("e+"); e != std::string::npos) {
        s.erase(e + 1, 1);
    }
    return s;
}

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

// Nearest f32 (ties to even); magnitudes that round past the largest finite
// f32 become infinite. A plain cast of such a double is undefined behaviour.
float to_f32(double d) {
    // Halfway between FLT_MAX and 2^128: from here on rounding gives infinity.
    constexpr double kOverflow = 0x1.ffffffp+127;
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

}  // namespace

std::string found_text(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Bool: return *v.get_if<bool>() ? "boolean `true`" : "boolean `false`";
        case JsonValue::Kind::Unsigned: return fmt::format("integer `{}`", *v.get_if<std::uint64_t>());
        case JsonValue::Kind::Signed: return fmt::format("integer `{}`", *v.get_if<std::int64_t>());
        case JsonValue::Kind::Float:
            return "floating point `" + float_found_text(*v.get_if<double>()) + "`";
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
    std::string out = fmt::format("unknown variant `{}`, ", name);
    if (variants.empty()) {
        out += "there are no variants";
        return {std::move(out)};
    }
    out += "expected ";
    if (variants.size() == 1) {
        out += fmt::format("`{}`", variants[0]);
    } else if (variants.size() == 2) {
        out += fmt::format("`{}` or `{}`", variants[0], variants[1]);
    } else {
        out += "one of ";
        for (std::size_t i = 0; i < variants.size(); ++i) {
            if (i > 0) out += ", ";
            out += fmt::format("`{}`", variants[i]);
        }
    }
    return {std::move(out)};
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
    if (const auto* d = v.get_if<double>()) return to_f32(*d);
    return std::unexpected(invalid_type(v, "f32"));
}

std::size_t field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].key == key) return i;
    }
    return kSkipField;
}

std::string struct_with_elements(const RecordShape& shape) {
    const std::size_t n = shape.fields.size();
    return fmt::format("struct {} with {} element{}", shape.name, n, n == 1 ? "" : "s");
}

}  // namespace tarvine::models::persist
