#pragma once

// A small in-memory project to resolve: tracks and clips added by hand.

#include <string>

#include "tarvine/models/project.hpp"

namespace tarvine::render::testing {

struct Fixture {
    static constexpr core::Rational kRate{30, 1};
    models::Project project = *models::Project::make("resolve", kRate);

    models::TrackId track(models::TrackKind kind) {
        const models::TrackId id = *models::TrackId::next();
        (void)*project.timeline.push_track(models::Track::make(id, kind, "t"));
        return id;
    }

    models::MediaId media(std::uint32_t w, std::uint32_t h, bool image = false, bool audio = true) {
        const models::MediaId id = *models::MediaId::next();
        project.add_media(models::MediaSource{id, "/m" + std::to_string(id.value) + ".mp4", w, h, kRate,
                                              {100000, kRate}, audio, image});
        return id;
    }

    // A media clip on `track` at [start, start + len) playing the source from `source_start`.
    models::ClipId media_clip(models::TrackId t, models::MediaId m, std::int64_t start, std::int64_t len,
                              std::int64_t source_start = 0) {
        const models::ClipId id = *models::ClipId::next();
        auto c = models::Clip::make(
            id, models::clip_source::Media{m, {{source_start, kRate}, {len, kRate}}},
            {{start, kRate}, {len, kRate}});
        return *project.timeline.insert_clip(t, std::move(c));
    }

    models::ClipId generated(models::TrackId t, models::Generator g, std::int64_t start, std::int64_t len) {
        const models::ClipId id = *models::ClipId::next();
        auto c = models::Clip::make(id, std::move(g), {{start, kRate}, {len, kRate}});
        return *project.timeline.insert_clip(t, std::move(c));
    }

    models::Clip& clip(models::ClipId id) { return *project.clip(id); }
};

}  // namespace tarvine::render::testing
