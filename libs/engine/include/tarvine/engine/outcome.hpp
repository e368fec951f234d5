#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

#include "tarvine/models/ids.hpp"
#include "tarvine/models/project_change.hpp"

namespace tarvine::engine {

// What one applied edit changed is the model's ProjectChange.
using models::ProjectChange;
namespace change = models::project_change;

// What an applied action did. The undo entry it left is not part of it.
namespace outcome {
struct Edited { ProjectChange change; bool operator==(const Edited&) const = default; };
struct Imported { models::MediaId media; bool operator==(const Imported&) const = default; };
struct RemovedMedia { models::MediaId media; bool operator==(const RemovedMedia&) const = default; };
struct Saved { bool operator==(const Saved&) const = default; };
struct Opened { bool operator==(const Opened&) const = default; };
struct Loaded { bool operator==(const Loaded&) const = default; };
struct Relinked { models::MediaId media; bool operator==(const Relinked&) const = default; };
struct Exported { std::uint64_t frames = 0; bool operator==(const Exported&) const = default; };
struct SavedTemplate { bool operator==(const SavedTemplate&) const = default; };
struct AppliedTemplate { bool operator==(const AppliedTemplate&) const = default; };
}  // namespace outcome

using ApplyOutcome =
    std::variant<outcome::Edited, outcome::Imported, outcome::RemovedMedia, outcome::Saved,
                 outcome::Opened, outcome::Loaded, outcome::Relinked, outcome::Exported,
                 outcome::SavedTemplate, outcome::AppliedTemplate>;

// Diagnostic text forms: "Created(ClipId(7))", "UpdatedCanvas",
// "Edited(Removed(ClipId(12)))", "Imported { media: MediaId(4) }".
[[nodiscard]] std::string debug_string(const ProjectChange& change);
[[nodiscard]] std::string debug_string(const ApplyOutcome& outcome);

}  // namespace tarvine::engine

namespace tarvine::engine::outcome {
std::ostream& operator<<(std::ostream& os, const tarvine::engine::ApplyOutcome& o);
}
