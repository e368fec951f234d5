#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <toml++/toml.h>
#include <vector>

namespace tarvine::settings::detail {

using KeyPath = std::vector<std::string>;

// Where things are in the text of a well-formed TOML document, in bytes.
struct KeySegment {
    std::string name;  // unquoted and unescaped
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Statement {
    KeyPath section;  // the path of the header above it; empty at the top
    std::vector<KeySegment> key;
    std::size_t line_begin = 0;  // start of the line holding the key
    std::size_t value_begin = 0;
    std::size_t value_end = 0;
    std::size_t line_end = 0;  // past the line break that ends it (or the text's end)
};

struct Header {
    KeyPath path;
    bool array = false;  // [[…]]
    std::size_t line_begin = 0;
    std::size_t line_end = 0;     // past the header line's break
    std::size_t section_end = 0;  // start of the next header's line, or the text's end
};

struct Layout {
    std::vector<Statement> statements;
    std::vector<Header> headers;
};

// Splits the text of a document that has already parsed into its headers and
// key/value statements.
Layout scan_layout(std::string_view text);

// "text" as a basic string: quotes, backslashes and control characters escaped.
std::string quote_string(std::string_view text);

// A key as written in a statement or header: bare when it can be, else quoted.
std::string render_key(std::string_view name);

// A TOML text edited in place: every change splices the original bytes, so
// comments, blank lines, order and formatting of everything else survive.
// The document is parsed again after each change; once a change leaves text
// that does not parse, `ok()` stays false and later changes do nothing.
class TomlEditor {
public:
    // The parser's message when the text is not TOML.
    static std::expected<TomlEditor, std::string> parse(std::string text);

    const std::string& text() const { return text_; }
    const toml::table& root() const { return root_; }
    bool ok() const { return ok_; }

    // The node at `path`, or null.
    const toml::node* find(const KeyPath& path) const;
    // A table with a header or made by dotted keys; not an inline table.
    bool is_standard_table(const KeyPath& path) const;

    // Makes `path` a standard table; whatever else was there is removed.
    void ensure_table(const KeyPath& path);
    // Leaves an equal value alone; otherwise writes the value in place or
    // adds the key to the table (which must be a standard table).
    void set_string(const KeyPath& table, std::string_view key, std::string_view value);
    void set_integer(const KeyPath& table, std::string_view key, std::int64_t value);
    void set_or_remove(const KeyPath& table, std::string_view key, const std::optional<std::string>& value);
    // Removes the key and everything under it: its statements, and the
    // sections of every header at or below it.
    void remove(const KeyPath& table, std::string_view key);
    void remove_path(const KeyPath& path);
    // Removes `path` when it is a standard table with no entries.
    void remove_if_empty_table(const KeyPath& path);

private:
    TomlEditor() = default;
    void set_value(const KeyPath& table, std::string_view key, const std::string& rendered,
                   bool (*equal)(const toml::node&, const void*), const void* wanted);
    void insert_key(const KeyPath& table, std::string_view key, const std::string& rendered);
    void insert_line(std::size_t at, const std::string& line);
    void append_header(const KeyPath& path);
    void reparse();
    std::string eol() const;

    std::string text_;
    toml::table root_;
    Layout layout_;
    bool ok_ = true;
};

}  // namespace tarvine::settings::detail
