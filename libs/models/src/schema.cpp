#include "tarvine/models/schema.hpp"

#include <fmt/format.h>

#include "tarvine/models/persist/debug_text.hpp"

namespace tarvine::models {

namespace {
// Control characters are escaped too, so a stray byte in a file's kind cannot
// break the one-line message that shows it.
std::string quoted(std::string_view s) { return persist::debug_quoted(s); }
}  // namespace

ProjectSchema ProjectSchema::current() {
    return ProjectSchema{kCurrentVersion, std::string(kProjectKind), {}};
}

std::string ProjectSchema::debug_string() const {
    // A file may list any number of extensions; the message shows the first.
    constexpr std::size_t kShown = 8;
    std::string ext = "[";
    for (std::size_t i = 0; i < extensions.size() && i <= kShown; ++i) {
        if (i > 0) {
            ext += ", ";
        }
        ext += i == kShown ? std::string("…") : quoted(extensions[i]);
    }
    ext += "]";
    return fmt::format("ProjectSchema {{ version: {}, kind: {}, extensions: {} }}", version,
                       quoted(kind), ext);
}

}  // namespace tarvine::models
