#include "tarvine/models/persist/debug_text.hpp"

#include <fmt/format.h>

namespace tarvine::models::persist {

std::string debug_quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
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
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace tarvine::models::persist
