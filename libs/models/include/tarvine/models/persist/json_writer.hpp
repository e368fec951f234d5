#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvine/models/persist/io_error.hpp"
#include "tarvine/models/persist/json_value.hpp"

namespace tarvine::models::persist {

// The pretty writer of project and template files. Output is fixed to the
// byte: two spaces of indent per level, "key": value, every member and every
// element on its own line, "{}" and "[]" for empty containers, line feeds
// only.
//
// A record writer calls begin_object, then for each member it keeps key()
// (or a field_* shortcut) followed by exactly one value, then end_object.
// Lists likewise with element() before each value.
//
// The first failure (a path or text that is not UTF-8, a float with no JSON
// form) is kept and every later call does nothing, so record writers need not
// check after each value: finish() reports the first error and the partial
// text is dropped.
class JsonWriter {
public:
    explicit JsonWriter(std::size_t initial_capacity = 128);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();

    // The per-member step: separator, indentation, the key and ": ".
    void key(std::string_view k);
    // The per-element step: separator and indentation.
    void element();

    void write_null();
    void write_bool(bool b);
    void write_u64(std::uint64_t v);
    void write_i64(std::int64_t v);
    void write_u32(std::uint32_t v) { write_u64(v); }
    void write_i32(std::int32_t v) { write_i64(v); }
    void write_u8(std::uint8_t v) { write_u64(v); }
    // A 32-bit float in the file's float form. NaN and infinities have none:
    // they fail the document with an InvalidData error naming their place.
    void write_f32(float v);
    // A 64-bit float in the same form (values of a parsed tree).
    void write_f64(double v);
    // Text; bytes that are not UTF-8 fail the document (InvalidData).
    void write_string(std::string_view s);
    // A file path's text; bytes that are not UTF-8 fail the document with
    // "path contains invalid UTF-8 characters".
    void write_path(std::string_view p);

    // A unit enumeration value: its name as a string.
    void write_unit_variant(std::string_view name) { write_string(name); }
    // A variant with data: an object whose single member is named after the
    // variant. Write the payload between the two calls.
    void begin_variant(std::string_view name) {
        begin_object();
        key(name);
    }
    void end_variant() { end_object(); }

    // Lists of numbers, one element per line (colours, bezier points, pairs).
    void write_f32_list(std::span<const float> values);
    void write_u8_list(std::span<const std::uint8_t> values);

    void field_null(std::string_view k) { key(k); write_null(); }
    void field_bool(std::string_view k, bool v) { key(k); write_bool(v); }
    void field_u64(std::string_view k, std::uint64_t v) { key(k); write_u64(v); }
    void field_i64(std::string_view k, std::int64_t v) { key(k); write_i64(v); }
    void field_u32(std::string_view k, std::uint32_t v) { key(k); write_u32(v); }
    void field_i32(std::string_view k, std::int32_t v) { key(k); write_i32(v); }
    void field_u8(std::string_view k, std::uint8_t v) { key(k); write_u8(v); }
    void field_f32(std::string_view k, float v) { key(k); write_f32(v); }
    void field_string(std::string_view k, std::string_view v) { key(k); write_string(v); }
    void field_path(std::string_view k, std::string_view v) { key(k); write_path(v); }
    void field_optional_string(std::string_view k, const std::optional<std::string>& v) {
        key(k);
        if (v) write_string(*v); else write_null();
    }

    [[nodiscard]] bool failed() const { return error_.has_value(); }
    [[nodiscard]] const std::optional<IoError>& error() const { return error_; }
    // The text so far (tests, diagnostics).
    [[nodiscard]] std::string_view text() const { return out_; }

    // The finished document: the root value and one line feed; or the first
    // error met while writing it.
    [[nodiscard]] std::expected<std::string, IoError> finish() &&;

private:
    struct Frame {
        bool is_array = false;
        bool has_value = false;
        std::uint32_t count = 0;          // elements begun (arrays)
        std::size_t key_pos = 0;          // escaped key of the current member,
        std::size_t key_len = 0;          // as written in out_ (objects)
    };

    void open(char bracket, bool is_array);
    void close(char bracket);
    void separator(Frame& f);
    void indent(std::size_t level);
    void append_escaped(std::string_view s);
    // Escapes and appends UTF-8 text; appends nothing and returns false when
    // the bytes are not UTF-8.
    bool append_escaped_utf8(std::string_view s);
    void append_escape(unsigned char c, char e);
    void fail(IoError e);
    [[nodiscard]] std::string place() const;

    std::string out_;
    std::vector<Frame> frames_;
    std::optional<IoError> error_;
};

// Writes a parsed value in the pretty layout (object members in key order).
void write_json_value(JsonWriter& w, const JsonValue& v);

// Appends the compact one-line form of a value (diagnostics).
void append_compact_json(std::string& out, const JsonValue& v);

}  // namespace tarvine::models::persist
