#include <fmt/format.h>

#include "tarvine/models/catalog.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::models {

namespace {

std::unexpected<ModelError> invalid(std::string message) {
    return std::unexpected(ModelError::invalid_parameter(std::move(message)));
}

std::unexpected<ModelError> unknown_clip(ClipId id) {
    return std::unexpected(ModelError(model_error::UnknownClip{id}));
}

}  // namespace

std::expected<void, ModelError> Project::add_transition(ClipId left,
                                                        std::string_view transition_id) {
    if (transition_def(transition_id) == nullptr) {
        return invalid(fmt::format("unknown transition '{}'", transition_id));
    }
    const auto track_id = timeline.track_of_clip(left);
    Track* track = track_id ? timeline.track(*track_id) : nullptr;
    const Clip* left_clip = track != nullptr ? track->clip(left) : nullptr;
    if (left_clip == nullptr) {
        return unknown_clip(left);
    }
    switch (track->kind) {
        case TrackKind::Audio:
        case TrackKind::Effect:
        case TrackKind::Filter:
        case TrackKind::Adjustment:
            return invalid(
                fmt::format("transitions aren't supported on {} lanes", to_string(track->kind)));
        default: break;
    }
    std::int64_t cut = 0;
    if (__builtin_add_overflow(left_clip->timeline.start.value,
                               left_clip->timeline.duration.value, &cut)) {
        return invalid("clip has no abutting clip to its right");
    }
    const Clip* right = nullptr;
    for (const auto& [cid, c] : track->clips) {
        if (cid != left && c.timeline.start.value == cut) {
            right = &c;
            break;
        }
    }
    if (right == nullptr) {
        return invalid("clip has no abutting clip to its right");
    }
    track->upsert_transition(Transition::make(std::string(transition_id), left, right->id, 24));
    return {};
}

namespace {

std::expected<Transition*, ModelError> find_transition(Timeline& timeline, ClipId left) {
    const auto track_id = timeline.track_of_clip(left);
    if (!track_id) {
        return unknown_clip(left);
    }
    Track* track = timeline.track(*track_id);
    Transition* t = track != nullptr ? track->transition_after(left) : nullptr;
    if (t == nullptr) {
        return invalid("clip has no transition at its right junction");
    }
    return t;
}

}  // namespace

std::expected<void, ModelError> Project::remove_transition(ClipId left) {
    auto t = find_transition(timeline, left);
    if (!t) {
        return std::unexpected(t.error());
    }
    Track* track = timeline.track(*timeline.track_of_clip(left));
    std::erase_if(track->transitions, [left](const Transition& tr) { return tr.left == left; });
    return {};
}

std::expected<void, ModelError> Project::set_transition(ClipId left, std::int64_t duration) {
    auto t = find_transition(timeline, left);
    if (!t) {
        return std::unexpected(t.error());
    }
    (*t)->duration = std::max<std::int64_t>(duration, 1);
    return {};
}

}  // namespace tarvine::models
