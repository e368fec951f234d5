#include "support.hpp"

#include <unordered_set>

#include "tarvine/models/timeline.hpp"

namespace tarvine::engine::action::support {

std::expected<models::LinkId, EngineError> fresh_link_id(const models::Timeline& timeline) {
    std::unordered_set<models::LinkId> taken;
    for (const auto& [track_id, track] : timeline.tracks) {
        for (const auto& [clip_id, clip] : track.clips) {
            if (clip.link) {
                taken.insert(*clip.link);
            }
        }
    }
    while (true) {
        auto id = models::LinkId::next();
        if (!id) {
            return model_failure(models::ModelError(id.error()));
        }
        if (!taken.contains(*id)) {
            return *id;
        }
    }
}

std::optional<models::ClipId> link_partner(const models::Timeline& timeline, models::ClipId clip,
                                           models::LinkId link) {
    for (const models::TrackId id : timeline.order) {
        const models::Track* track = timeline.track(id);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* other : track->clips_sorted()) {
            if (other->id != clip && other->link == link) {
                return other->id;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tarvine::engine::action::support
