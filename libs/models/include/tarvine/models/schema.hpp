#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvine::models {

// The "schema" header of a project file.
struct ProjectSchema {
    std::uint32_t version = 0;
    std::string kind;
    std::vector<std::string> extensions;

    bool operator==(const ProjectSchema&) const = default;

    static constexpr std::string_view kProjectKind = "tarvine.project";
    static constexpr std::uint32_t kCurrentVersion = 2;

    // kind "tarvine.project", version 2, no extensions.
    [[nodiscard]] static ProjectSchema current();

    // ProjectSchema { version: 2, kind: "tarvine.project", extensions: [] }
    [[nodiscard]] std::string debug_string() const;
};

}  // namespace tarvine::models
