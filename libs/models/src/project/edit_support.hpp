#pragma once

// Small helpers shared by the project edits: error constructors and the
// look-ups every edit starts with.

#include <expected>
#include <string>
#include <utility>

#include "tarvine/core/time.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::models::edit_support {

inline std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

inline std::unexpected<ModelError> rate_mismatch(core::Rational expected, core::Rational got) {
    return std::unexpected(ModelError(model_error::RateMismatch{expected, got}));
}

template <class E>
std::unexpected<ModelError> fail(E e) {
    return std::unexpected(ModelError(std::move(e)));
}

// RateMismatch(expected, got) when the rates differ field-wise.
inline std::expected<void, ModelError> same_rate(core::Rational expected, core::Rational got) {
    if (expected == got) {
        return {};
    }
    return rate_mismatch(expected, got);
}

// A range's duration must carry its start's rate, or its end is meaningless.
inline std::expected<void, ModelError> same_range_rates(const core::TimeRange& r) {
    return same_rate(r.start.rate, r.duration.rate);
}

struct TrackAndClip {
    Track* track;
    Clip* clip;
};

// The clip's track through the clip index (UnknownClip), the track
// (UnknownTrack), then the clip (UnknownClip).
inline std::expected<TrackAndClip, ModelError> find_track_and_clip(Timeline& timeline, ClipId id) {
    const auto track_id = timeline.track_of_clip(id);
    if (!track_id) {
        return fail(model_error::UnknownClip{id});
    }
    Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return fail(model_error::UnknownTrack{*track_id});
    }
    Clip* clip = track->clip(id);
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{id});
    }
    return TrackAndClip{track, clip};
}

// The clip's track (UnknownClip when the index has no entry, UnknownTrack
// when the track is missing).
inline std::expected<Track*, ModelError> find_track_of(Timeline& timeline, ClipId id) {
    const auto track_id = timeline.track_of_clip(id);
    if (!track_id) {
        return fail(model_error::UnknownClip{id});
    }
    Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return fail(model_error::UnknownTrack{*track_id});
    }
    return track;
}

inline std::expected<Clip*, ModelError> find_clip(Timeline& timeline, ClipId id) {
    Clip* clip = timeline.clip(id);
    if (clip == nullptr) {
        return fail(model_error::UnknownClip{id});
    }
    return clip;
}

}  // namespace tarvine::models::edit_support
