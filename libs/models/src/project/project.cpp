#include "tarvine/models/project.hpp"

namespace tarvine::models {

std::expected<Project, ModelError> Project::make(std::string name, core::Rational frame_rate) {
    auto fresh = ProjectId::next();
    if (!fresh) {
        return std::unexpected(ModelError(fresh.error()));
    }
    Project p;
    p.schema = ProjectSchema::current();
    p.id = *fresh;
    p.name = std::move(name);
    p.timeline = Timeline::make(frame_rate);
    return p;
}

const MediaSource* Project::find_media(MediaId media_id) const {
    const auto it = media.find(media_id);
    return it == media.end() ? nullptr : &it->second;
}

MediaId Project::add_media(MediaSource source) {
    const MediaId media_id = source.id;
    media.insert_or_assign(media_id, std::move(source));
    return media_id;
}

void Project::restore_transitions(TransitionsSnapshot snapshot) {
    for (auto& [track_id, list] : snapshot) {
        if (Track* t = timeline.track(track_id)) {
            t->transitions = std::move(list);
        }
    }
}

}  // namespace tarvine::models
