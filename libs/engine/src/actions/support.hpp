#pragma once

// Small pieces shared by the action handlers of the engine.

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "tarvine/engine/engine_error.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::models {
struct Timeline;
}

namespace tarvine::engine::action::support {

inline std::unexpected<EngineError> model_failure(models::ModelError error) {
    return std::unexpected(EngineError(std::move(error)));
}

inline std::unexpected<EngineError> unknown_clip(models::ClipId clip) {
    return model_failure(models::ModelError(models::model_error::UnknownClip{clip}));
}

inline std::unexpected<EngineError> unknown_track(models::TrackId track) {
    return model_failure(models::ModelError(models::model_error::UnknownTrack{track}));
}

inline std::unexpected<EngineError> invalid_time_range() {
    return model_failure(models::ModelError(models::model_error::InvalidTimeRange{}));
}

inline std::unexpected<EngineError> invalid_parameter(std::string message) {
    return model_failure(models::ModelError::invalid_parameter(std::move(message)));
}

// A fresh link id that no clip carries: ids read from a file may sit above
// the counter, so a drawn id is redrawn while a clip already has it.
std::expected<models::LinkId, EngineError> fresh_link_id(const models::Timeline& timeline);

// The first other clip of the timeline that carries `link` (tracks in
// timeline order, clips by start).
std::optional<models::ClipId> link_partner(const models::Timeline& timeline, models::ClipId clip,
                                           models::LinkId link);

}  // namespace tarvine::engine::action::support
