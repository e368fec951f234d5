#include "tarvine/models/persist/debug_text.hpp"

#include <fmt/format.h>

namespace tarvine::models::persist {

std::string debug_escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size() < kMaxQuotedChars ? s.size() : kMaxQuotedChars);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) != 0x80) {
            // A user's text may be megabytes long; a message quotes its head.
            if (chars == kMaxQuotedChars) {
                out += "…";
                return out;
            }
            ++chars;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", u);
                } else if (u == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                           static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
                    // The C1 controls (U+0080..U+009F) break lines in some viewers.
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(s[i + 1]));
                    ++i;
                } else {
                    out.push_back(c);
                }
        }
    }
    return out;
}

std::string debug_quoted(std::string_view s) { return "\"" + debug_escaped(s) + "\""; }

}  // namespace tarvine::models::persist
