#include "tarvine/models/persist/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "tarvine/core/float_text.hpp"
#include "tarvine/fs/utf8.hpp"

namespace tarvine::models::persist {

namespace {

// 0: copied as is; otherwise the character after the backslash, or 'u'.
constexpr auto kEscape = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c) {
        t[static_cast<std::size_t>(c)] = 'u';
    }
    t['\b'] = 'b';
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\f'] = 'f';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

constexpr std::string_view kSpaces =
    "                                                                "
    "                                                                ";

// ",\n" and enough indentation for any level up to kMaxFastLevel.
constexpr std::size_t kMaxFastLevel = 127;
constexpr auto kSeparator = [] {
    std::array<char, 2 + 2 * kMaxFastLevel> t{};
    t[0] = ',';
    t[1] = '\n';
    for (std::size_t i = 2; i < t.size(); ++i) t[i] = ' ';
    return t;
}();

constexpr std::string_view kPathError = "path contains invalid UTF-8 characters";

template <class F>
std::string_view non_finite_name(F v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-inf" : "inf";
}

}  // namespace

JsonWriter::JsonWriter(std::size_t initial_capacity) {
    out_.reserve(initial_capacity);
    frames_.reserve(16);
}

void JsonWriter::fail(IoError e) {
    if (!error_) {
        error_ = std::move(e);
    }
}

std::string JsonWriter::place() const {
    std::string p;
    for (const Frame& f : frames_) {
        p.push_back('/');
        if (f.is_array) {
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, f.count == 0 ? 0U : f.count - 1);
            p.append(buf, static_cast<std::size_t>(r.ptr - buf));
        } else {
            p.append(out_, f.key_pos, f.key_len);
        }
    }
    return p.empty() ? std::string("the document root") : p;
}

void JsonWriter::indent(std::size_t level) {
    std::size_t n = level * 2;
    while (n > kSpaces.size()) {
        out_.append(kSpaces);
        n -= kSpaces.size();
    }
    out_.append(kSpaces.data(), n);
}

void JsonWriter::separator(Frame& f) {
    // One append for the comma, the line feed and the indentation.
    const std::size_t level = frames_.size();
    const bool first = !f.has_value;
    f.has_value = true;
    if (level <= kMaxFastLevel) {
        const std::size_t skip = first ? 1 : 0;
        out_.append(kSeparator.data() + skip, 2 - skip + level * 2);
        return;
    }
    if (first) {
        out_.push_back('\n');
    } else {
        out_.append(",\n", 2);
    }
    indent(level);
}

void JsonWriter::open(char bracket, bool is_array) {
    if (failed()) return;
    out_.push_back(bracket);
    frames_.push_back(Frame{is_array, false, 0, 0, 0});
}

void JsonWriter::close(char bracket) {
    if (failed() || frames_.empty()) return;
    const bool had_value = frames_.back().has_value;
    frames_.pop_back();
    if (had_value) {
        out_.push_back('\n');
        indent(frames_.size());
    }
    out_.push_back(bracket);
}

void JsonWriter::begin_object() { open('{', false); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('[', true); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view k) {
    if (failed() || frames_.empty()) return;
    Frame& f = frames_.back();
    separator(f);
    out_.push_back('"');
    f.key_pos = out_.size();
    append_escaped(k);
    f.key_len = out_.size() - f.key_pos;
    out_.append("\": ", 3);
}

void JsonWriter::element() {
    if (failed() || frames_.empty()) return;
    Frame& f = frames_.back();
    separator(f);
    ++f.count;
}

void JsonWriter::write_null() {
    if (failed()) return;
    out_.append("null", 4);
}

void JsonWriter::write_bool(bool b) {
    if (failed()) return;
    if (b) {
        out_.append("true", 4);
    } else {
        out_.append("false", 5);
    }
}

void JsonWriter::write_u64(std::uint64_t v) {
    if (failed()) return;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void JsonWriter::write_i64(std::int64_t v) {
    if (failed()) return;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

void JsonWriter::write_f32(float v) {
    if (failed()) return;
    if (!std::isfinite(v)) {
        // A file holding null or a made-up token here would never open again.
        fail(IoError{IoErrorKind::InvalidData,
                     "cannot save the non-finite number " + std::string(non_finite_name(v)) +
                         " at " + place()});
        return;
    }
    char buf[core::kNumberBufferSize];
    out_.append(buf, static_cast<std::size_t>(core::json_float_text(v, buf) - buf));
}

void JsonWriter::write_f64(double v) {
    if (failed()) return;
    if (!std::isfinite(v)) {
        fail(IoError{IoErrorKind::InvalidData,
                     "cannot save the non-finite number " + std::string(non_finite_name(v)) +
                         " at " + place()});
        return;
    }
    char buf[core::kNumberBufferSize];
    out_.append(buf, static_cast<std::size_t>(core::json_float_text(v, buf) - buf));
}

void JsonWriter::append_escape(unsigned char c, char e) {
    if (e == 'u') {
        static constexpr char kHex[] = "0123456789abcdef";
        const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out_.append(u, 6);
    } else {
        const char two[2] = {'\\', e};
        out_.append(two, 2);
    }
}

void JsonWriter::append_escaped(std::string_view s) {
    const char* run = s.data();
    const char* const end = s.data() + s.size();
    for (const char* p = run; p != end; ++p) {
        const char e = kEscape[static_cast<unsigned char>(*p)];
        if (e == 0) {
            continue;
        }
        out_.append(run, static_cast<std::size_t>(p - run));
        append_escape(static_cast<unsigned char>(*p), e);
        run = p + 1;
    }
    out_.append(run, static_cast<std::size_t>(end - run));
}

bool JsonWriter::append_escaped_utf8(std::string_view s) {
    const std::size_t mark = out_.size();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    const auto* run = p;
    while (p != end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t len = fs::utf8::sequence_length(p, end);
            if (len == 0) {
                out_.resize(mark);
                return false;
            }
            p += len;
            continue;
        }
        const char e = kEscape[c];
        if (e == 0) {
            ++p;
            continue;
        }
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        append_escape(c, e);
        run = ++p;
    }
    out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(end - run));
    return true;
}

void JsonWriter::write_string(std::string_view s) {
    if (failed()) return;
    out_.push_back('"');
    if (!append_escaped_utf8(s)) {
        out_.pop_back();
        // The reader refuses such bytes, so writing them would lose the project.
        fail(IoError{IoErrorKind::InvalidData, "text contains invalid UTF-8 characters at " + place()});
        return;
    }
    out_.push_back('"');
}

void JsonWriter::write_path(std::string_view p) {
    if (failed()) return;
    out_.push_back('"');
    if (!append_escaped_utf8(p)) {
        out_.pop_back();
        fail(IoError{IoErrorKind::Other, std::string(kPathError)});
        return;
    }
    out_.push_back('"');
}

void JsonWriter::write_f32_list(std::span<const float> values) {
    begin_array();
    for (float v : values) {
        element();
        write_f32(v);
    }
    end_array();
}

void JsonWriter::write_u8_list(std::span<const std::uint8_t> values) {
    begin_array();
    for (std::uint8_t v : values) {
        element();
        write_u8(v);
    }
    end_array();
}

std::expected<std::string, IoError> JsonWriter::finish() && {
    if (error_) {
        return std::unexpected(std::move(*error_));
    }
    out_.push_back('\n');
    return std::move(out_);
}

void write_json_value(JsonWriter& w, const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: w.write_null(); return;
        case JsonValue::Kind::Bool: w.write_bool(*v.get_if<bool>()); return;
        case JsonValue::Kind::Unsigned: w.write_u64(*v.get_if<std::uint64_t>()); return;
        case JsonValue::Kind::Signed: w.write_i64(*v.get_if<std::int64_t>()); return;
        case JsonValue::Kind::Float: w.write_f64(*v.get_if<double>()); return;
        case JsonValue::Kind::String: w.write_string(*v.get_if<std::string>()); return;
        case JsonValue::Kind::Array:
            w.begin_array();
            for (const JsonValue& e : *v.get_if<JsonArray>()) {
                w.element();
                write_json_value(w, e);
            }
            w.end_array();
            return;
        case JsonValue::Kind::Object:
            w.begin_object();
            for (const JsonMember& m : *v.get_if<JsonObject>()) {
                w.key(m.key);
                write_json_value(w, m.value);
            }
            w.end_object();
            return;
    }
}

namespace {
void append_compact_string(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        const char e = kEscape[static_cast<unsigned char>(c)];
        if (e == 0) {
            out.push_back(c);
        } else if (e == 'u') {
            static constexpr char kHex[] = "0123456789abcdef";
            const auto u = static_cast<unsigned char>(c);
            out += "\\u00";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
        } else {
            out.push_back('\\');
            out.push_back(e);
        }
    }
    out.push_back('"');
}
}  // namespace

void append_compact_json(std::string& out, const JsonValue& v) {
    char buf[core::kNumberBufferSize];
    switch (v.kind()) {
        case JsonValue::Kind::Null: out += "null"; return;
        case JsonValue::Kind::Bool: out += *v.get_if<bool>() ? "true" : "false"; return;
        case JsonValue::Kind::Unsigned:
            out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, *v.get_if<std::uint64_t>()).ptr - buf));
            return;
        case JsonValue::Kind::Signed:
            out.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, *v.get_if<std::int64_t>()).ptr - buf));
            return;
        case JsonValue::Kind::Float:
            out.append(buf, static_cast<std::size_t>(core::json_float_text(*v.get_if<double>(), buf) - buf));
            return;
        case JsonValue::Kind::String: append_compact_string(out, *v.get_if<std::string>()); return;
        case JsonValue::Kind::Array: {
            out.push_back('[');
            bool first = true;
            for (const JsonValue& e : *v.get_if<JsonArray>()) {
                if (!first) out.push_back(',');
                first = false;
                append_compact_json(out, e);
            }
            out.push_back(']');
            return;
        }
        case JsonValue::Kind::Object: {
            out.push_back('{');
            bool first = true;
            for (const JsonMember& m : *v.get_if<JsonObject>()) {
                if (!first) out.push_back(',');
                first = false;
                append_compact_string(out, m.key);
                out.push_back(':');
                append_compact_json(out, m.value);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace tarvine::models::persist
