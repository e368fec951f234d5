#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

#include "tarvine/models/ids.hpp"

namespace tarvine::engine {

// What one applied edit changed; every successful edit action reports
// exactly one.
namespace change {
struct Created { models::ClipId clip; bool operator==(const Created&) const = default; };
struct CreatedTrack { models::TrackId track; bool operator==(const CreatedTrack&) const = default; };
struct Updated { models::ClipId clip; bool operator==(const Updated&) const = default; };
struct Removed { models::ClipId clip; bool operator==(const Removed&) const = default; };
struct RemovedTrack { models::TrackId track; bool operator==(const RemovedTrack&) const = default; };
struct ShiftedTrack { models::TrackId track; bool operator==(const ShiftedTrack&) const = default; };
struct UpdatedTrack { models::TrackId track; bool operator==(const UpdatedTrack&) const = default; };
struct CreatedMarker { models::MarkerId marker; bool operator==(const CreatedMarker&) const = default; };
struct UpdatedMarker { models::MarkerId marker; bool operator==(const UpdatedMarker&) const = default; };
struct RemovedMarker { models::MarkerId marker; bool operator==(const RemovedMarker&) const = default; };
struct UpdatedCanvas { bool operator==(const UpdatedCanvas&) const = default; };
struct UpdatedProject { bool operator==(const UpdatedProject&) const = default; };
}  // namespace change

using ProjectChange =
    std::variant<change::Created, change::CreatedTrack, change::Updated, change::Removed,
                 change::RemovedTrack, change::ShiftedTrack, change::UpdatedTrack,
                 change::CreatedMarker, change::UpdatedMarker, change::RemovedMarker,
                 change::UpdatedCanvas, change::UpdatedProject>;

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

namespace tarvine::engine::change {
std::ostream& operator<<(std::ostream& os, const tarvine::engine::ProjectChange& c);
}
namespace tarvine::engine::outcome {
std::ostream& operator<<(std::ostream& os, const tarvine::engine::ApplyOutcome& o);
}
