#pragma once

// Small pieces shared by the action handlers of the engine.

#include <expected>
#include <utility>

#include "tarvine/engine/engine_error.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"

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

}  // namespace tarvine::engine::action::support
