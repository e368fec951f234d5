#include "toml_edit.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tarvine::settings::detail {

namespace {

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool starts_with(const KeyPath& path, const KeyPath& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

KeyPath full_path(const Statement& s) {
    KeyPath p = s.section;
    for (const auto& k : s.key) p.push_back(k.name);
    return p;
}

KeyPath joined(const KeyPath& table, std::string_view key) {
    KeyPath p = table;
    p.emplace_back(key);
    return p;
}

// The scanner trusts that toml++ accepted the text; it only has to find
// where things begin and end.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    Layout run() {
        Layout layout;
        KeyPath section;
        if (t_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        while (pos_ < t_.size()) {
            const std::size_t line_begin = line_start(pos_);
            skip_blanks();
            if (pos_ >= t_.size()) break;
            const char c = t_[pos_];
            if (c == '\n') {
                ++pos_;
            } else if (c == '\r') {
                pos_ += (pos_ + 1 < t_.size() && t_[pos_ + 1] == '\n') ? 2 : 1;
            } else if (c == '#') {
                finish_line();
            } else if (c == '[') {
                Header h;
                h.line_begin = line_begin;
                h.array = pos_ + 1 < t_.size() && t_[pos_ + 1] == '[';
                pos_ += h.array ? 2 : 1;
                for (auto& seg : key_path()) h.path.push_back(std::move(seg.name));
                pos_ += h.array ? 2 : 1;  // the closing bracket(s)
                finish_line();
                h.line_end = pos_;
                if (!layout.headers.empty()) layout.headers.back().section_end = line_begin;
                section = h.path;
                layout.headers.push_back(std::move(h));
            } else {
                Statement s;
                s.section = section;
                s.line_begin = line_begin;
                s.key = key_path();
                ++pos_;  // '='
                skip_blanks();
                s.value_begin = pos_;
                s.value_end = value_end(pos_);
                pos_ = s.value_end;
                finish_line();
                s.line_end = pos_;
                layout.statements.push_back(std::move(s));
            }
        }
        if (!layout.headers.empty()) layout.headers.back().section_end = t_.size();
        return layout;
    }

private:
    std::size_t line_start(std::size_t at) const {
        while (at > 0 && t_[at - 1] != '\n') --at;
        return at;
    }

    void skip_blanks() {
        while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t')) ++pos_;
    }

    // Past the rest of the line (blanks and a comment) and its break.
    void finish_line() {
        while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
        if (pos_ < t_.size()) ++pos_;
    }

    std::vector<KeySegment> key_path() {
        std::vector<KeySegment> segments;
        for (;;) {
            skip_blanks();
            KeySegment seg;
            seg.begin = pos_;
            if (t_[pos_] == '"') {
                ++pos_;
                while (pos_ < t_.size() && t_[pos_] != '"') {
                    if (t_[pos_] == '\\') {
                        escape(seg.name);
                    } else {
                        seg.name += t_[pos_++];
                    }
                }
                ++pos_;
            } else if (t_[pos_] == '\'') {
                ++pos_;
                while (pos_ < t_.size() && t_[pos_] != '\'') seg.name += t_[pos_++];
                ++pos_;
            } else {
                while (pos_ < t_.size() && is_bare_key_char(t_[pos_])) seg.name += t_[pos_++];
            }
            seg.end = pos_;
            segments.push_back(std::move(seg));
            skip_blanks();
            if (pos_ < t_.size() && t_[pos_] == '.') {
                ++pos_;
                continue;
            }
            return segments;
        }
    }

    // One escape sequence of a basic string, at the backslash.
    void escape(std::string& out) {
        const char e = t_[pos_ + 1];
        pos_ += 2;
        switch (e) {
            case 'b': out += '\b'; return;
            case 't': out += '\t'; return;
            case 'n': out += '\n'; return;
            case 'f': out += '\f'; return;
            case 'r': out += '\r'; return;
            case 'u':
            case 'U': {
                const std::size_t digits = e == 'u' ? 4 : 8;
                const auto cp = static_cast<char32_t>(std::stoul(std::string(t_.substr(pos_, digits)), nullptr, 16));
                pos_ += digits;
                append_utf8(out, cp);
                return;
            }
            default: out += e; return;  // \" and \\ (and \e, \x.. of newer TOML)
        }
    }

    std::size_t value_end(std::size_t p) const {
        const std::string_view rest = t_.substr(p);
        if (rest.starts_with("\"\"\"") || rest.starts_with("'''")) {
            const char q = rest[0];
            p += 3;
            for (;;) {
                if (q == '"' && t_[p] == '\\') {
                    p += 2;
                } else if (t_.substr(p, 3) == std::string_view(rest.data(), 3)) {
                    p += 3;
                    // Up to two quotes may sit right before the closing ones.
                    for (int extra = 0; extra < 2 && p < t_.size() && t_[p] == q; ++extra) ++p;
                    return p;
                } else {
                    ++p;
                }
            }
        }
        if (rest[0] == '"') {
            for (++p; t_[p] != '"'; ++p) {
                if (t_[p] == '\\') ++p;
            }
            return p + 1;
        }
        if (rest[0] == '\'') {
            for (++p; t_[p] != '\''; ++p) {
            }
            return p + 1;
        }
        if (rest[0] == '[' || rest[0] == '{') {
            int depth = 0;
            while (p < t_.size()) {
                const char c = t_[p];
                if (c == '[' || c == '{') {
                    ++depth, ++p;
                } else if (c == ']' || c == '}') {
                    ++p;
                    if (--depth == 0) return p;
                } else if (c == '"' || c == '\'') {
                    p = value_end(p);
                } else if (c == '#') {
                    while (p < t_.size() && t_[p] != '\n') ++p;
                } else {
                    ++p;
                }
            }
            return p;
        }
        // A number, boolean or date: up to a comment or the line's end.
        std::size_t end = p;
        while (end < t_.size() && t_[end] != '\n' && t_[end] != '\r' && t_[end] != '#') ++end;
        while (end > p && (t_[end - 1] == ' ' || t_[end - 1] == '\t')) --end;
        return end;
    }

    std::string_view t_;
    std::size_t pos_ = 0;
};

bool equal_string(const toml::node& node, const void* wanted) {
    const auto* s = node.as_string();
    return s != nullptr && s->get() == *static_cast<const std::string_view*>(wanted);
}

bool equal_integer(const toml::node& node, const void* wanted) {
    const auto* n = node.as_integer();
    return n != nullptr && n->get() == *static_cast<const std::int64_t*>(wanted);
}

}  // namespace

Layout scan_layout(std::string_view text) { return Scanner(text).run(); }

std::string quote_string(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{:04X}", c);
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

std::string render_key(std::string_view name) {
    if (!name.empty() && std::all_of(name.begin(), name.end(), is_bare_key_char)) return std::string(name);
    return quote_string(name);
}

std::expected<TomlEditor, std::string> TomlEditor::parse(std::string text) {
    TomlEditor editor;
    try {
        editor.root_ = toml::parse(text);
    } catch (const toml::parse_error& e) {
        return std::unexpected(std::string(e.description()));
    }
    editor.layout_ = scan_layout(text);
    editor.text_ = std::move(text);
    return editor;
}

void TomlEditor::reparse() {
    try {
        root_ = toml::parse(text_);
        layout_ = scan_layout(text_);
    } catch (const toml::parse_error&) {
        ok_ = false;
    }
}

std::string TomlEditor::eol() const {
    const auto nl = text_.find('\n');
    return nl != std::string::npos && nl > 0 && text_[nl - 1] == '\r' ? "\r\n" : "\n";
}

const toml::node* TomlEditor::find(const KeyPath& path) const {
    const toml::node* node = &root_;
    for (const auto& key : path) {
        const toml::table* table = node->as_table();
        if (table == nullptr) return nullptr;
        node = table->get(key);
        if (node == nullptr) return nullptr;
    }
    return node;
}

bool TomlEditor::is_standard_table(const KeyPath& path) const {
    const toml::node* node = find(path);
    return node != nullptr && node->is_table() && !node->as_table()->is_inline();
}

void TomlEditor::insert_line(std::size_t at, const std::string& line) {
    std::string piece = line + eol();
    if (at == text_.size() && !text_.empty() && text_.back() != '\n') piece = eol() + piece;
    text_.insert(at, piece);
    reparse();
}

void TomlEditor::append_header(const KeyPath& path) {
    const std::string nl = eol();
    std::string header = "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) header += '.';
        header += render_key(path[i]);
    }
    header += "]" + nl;
    if (!text_.empty() && text_.back() != '\n') text_ += nl;
    // A blank line between the last table and the new one.
    const bool ends_blank = text_.empty() || text_.ends_with(nl + nl) || text_ == nl;
    if (!ends_blank) text_ += nl;
    text_ += header;
    reparse();
}

void TomlEditor::ensure_table(const KeyPath& path) {
    if (!ok_ || is_standard_table(path)) return;
    if (find(path) != nullptr) remove_path(path);
    if (ok_) append_header(path);
}

void TomlEditor::remove_path(const KeyPath& path) {
    if (!ok_ || find(path) == nullptr) return;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const auto& s : layout_.statements) {
        if (starts_with(full_path(s), path)) ranges.emplace_back(s.line_begin, s.line_end);
    }
    for (const auto& h : layout_.headers) {
        if (starts_with(h.path, path)) ranges.emplace_back(h.line_begin, h.section_end);
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }
    // From the end, so that earlier offsets stay valid.
    for (auto it = merged.rbegin(); it != merged.rend(); ++it) text_.erase(it->first, it->second - it->first);
    reparse();
}

void TomlEditor::remove(const KeyPath& table, std::string_view key) { remove_path(joined(table, key)); }

void TomlEditor::remove_if_empty_table(const KeyPath& path) {
    if (!ok_ || !is_standard_table(path)) return;
    if (find(path)->as_table()->empty()) remove_path(path);
}

void TomlEditor::set_value(const KeyPath& table, std::string_view key, const std::string& rendered,
                           bool (*equal)(const toml::node&, const void*), const void* wanted) {
    if (!ok_) return;
    const KeyPath path = joined(table, key);
    if (const toml::node* existing = find(path)) {
        if (equal(*existing, wanted)) return;
        for (const auto& s : layout_.statements) {
            if (full_path(s) == path) {
                text_.replace(s.value_begin, s.value_end - s.value_begin, rendered);
                reparse();
                return;
            }
        }
        // A table of some kind under the key: it goes, the value comes.
        remove_path(path);
        if (!ok_) return;
    }
    insert_key(table, key, rendered);
}

void TomlEditor::insert_key(const KeyPath& table, std::string_view key, const std::string& rendered) {
    const std::string line_tail = render_key(key) + " = " + rendered;
    const Statement* direct = nullptr;
    const Statement* nested = nullptr;
    for (const auto& s : layout_.statements) {
        if (!starts_with(table, s.section)) continue;
        const KeyPath full = full_path(s);
        if (full.size() <= table.size() || !starts_with(full, table)) continue;
        if (full.size() == table.size() + 1) {
            direct = &s;
        } else {
            nested = &s;
        }
    }
    if (direct != nullptr) {
        // Same indentation and dotted prefix as its neighbour: `paths.luts = …`.
        const std::string prefix = text_.substr(direct->line_begin, direct->key.back().begin - direct->line_begin);
        insert_line(direct->line_end, prefix + line_tail);
        return;
    }
    for (const auto& h : layout_.headers) {
        if (!h.array && h.path == table) {
            insert_line(h.line_end, line_tail);
            return;
        }
    }
    if (nested != nullptr) {
        // The table exists only through deeper dotted keys (`storage.paths.luts`).
        const std::size_t first_inside = table.size() - nested->section.size();
        const std::string prefix =
            text_.substr(nested->line_begin, nested->key[first_inside].begin - nested->line_begin);
        insert_line(nested->line_end, prefix + line_tail);
        return;
    }
    // Only implied by sub-table headers: it gets its own header.
    append_header(table);
    if (ok_) insert_line(text_.size(), line_tail);
}

void TomlEditor::set_string(const KeyPath& table, std::string_view key, std::string_view value) {
    set_value(table, key, quote_string(value), equal_string, &value);
}

void TomlEditor::set_integer(const KeyPath& table, std::string_view key, std::int64_t value) {
    set_value(table, key, std::to_string(value), equal_integer, &value);
}

void TomlEditor::set_or_remove(const KeyPath& table, std::string_view key, const std::optional<std::string>& value) {
    if (value) {
        set_string(table, key, *value);
    } else {
        remove(table, key);
    }
}

}  // namespace tarvine::settings::detail
