#pragma once

#include <variant>

#include "tarvine/models/ids.hpp"

namespace tarvine::models {

// What an applied edit changed; the edit engine reports one per edit.
namespace project_change {
struct Created { ClipId clip; bool operator==(const Created&) const = default; };
struct CreatedTrack { TrackId track; bool operator==(const CreatedTrack&) const = default; };
struct Updated { ClipId clip; bool operator==(const Updated&) const = default; };
struct Removed { ClipId clip; bool operator==(const Removed&) const = default; };
struct RemovedTrack { TrackId track; bool operator==(const RemovedTrack&) const = default; };
struct ShiftedTrack { TrackId track; bool operator==(const ShiftedTrack&) const = default; };
struct UpdatedTrack { TrackId track; bool operator==(const UpdatedTrack&) const = default; };
struct CreatedMarker { MarkerId marker; bool operator==(const CreatedMarker&) const = default; };
struct UpdatedMarker { MarkerId marker; bool operator==(const UpdatedMarker&) const = default; };
struct RemovedMarker { MarkerId marker; bool operator==(const RemovedMarker&) const = default; };
struct UpdatedCanvas { bool operator==(const UpdatedCanvas&) const = default; };
struct UpdatedProject { bool operator==(const UpdatedProject&) const = default; };
}  // namespace project_change

using ProjectChange =
    std::variant<project_change::Created, project_change::CreatedTrack, project_change::Updated,
                 project_change::Removed, project_change::RemovedTrack,
                 project_change::ShiftedTrack, project_change::UpdatedTrack,
                 project_change::CreatedMarker, project_change::UpdatedMarker,
                 project_change::RemovedMarker, project_change::UpdatedCanvas,
                 project_change::UpdatedProject>;

}  // namespace tarvine::models
