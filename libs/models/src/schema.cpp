#include "tarvine/models/schema.hpp"

#include <fmt/format.h>

namespace tarvine::models {

namespace {
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    out += '"';
    return out;
}
}  // namespace

ProjectSchema ProjectSchema::current() {
    return ProjectSchema{kCurrentVersion, std::string(kProjectKind), {}};
}

std::string ProjectSchema::debug_string() const {
    std::string ext = "[";
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) {
            ext += ", ";
        }
        ext += quoted(extensions[i]);
    }
    ext += "]";
    return fmt::format("ProjectSchema {{ version: {}, kind: {}, extensions: {} }}", version,
                       quoted(kind), ext);
}

}  // namespace tarvine::models
