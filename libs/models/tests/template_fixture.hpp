#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tarvine/models/template.hpp"
#include "tarvine/models/template_instantiate.hpp"

namespace tarvine::models::testing {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

inline constexpr Rational k30{30, 1};

inline RationalTime at30(std::int64_t v) { return RationalTime{v, k30}; }

inline MediaSource video(MediaId id, std::int64_t frames, Rational rate = k30) {
    return MediaSource{id, "/media/" + std::to_string(id.value) + ".mp4", 1920, 1080, rate,
                       RationalTime{frames, rate}, true, false};
}

// A template project: a video track holding slots of orders 2, 1, 1 on clips
// 9, 4 and 7 (in that time order) and an audio track with an audio-only slot.
struct Fixture {
    Template tmpl;
    MediaId stock{1};
    TrackId video_track{1};
    TrackId audio_track{2};

    Fixture() {
        auto project = Project::make("trip", k30);
        EXPECT_TRUE(project);
        Project p = std::move(*project);
        p.add_media(video(stock, 3000));
        EXPECT_TRUE(p.timeline.push_track(Track::make(video_track, TrackKind::Video, "V")));
        EXPECT_TRUE(p.timeline.push_track(Track::make(audio_track, TrackKind::Audio, "A")));
        const std::pair<std::uint64_t, std::uint32_t> slots[] = {{9, 2}, {4, 1}, {7, 1}};
        std::int64_t start = 0;
        for (auto [id, order] : slots) {
            Clip c = Clip::make(ClipId{id}, clip_source::Media{stock, TimeRange{at30(0), at30(90)}},
                                TimeRange{at30(start), at30(90)});
            c.replaceable = Replaceable{order, SlotMedia::Any, std::nullopt};
            EXPECT_TRUE(p.timeline.insert_clip(video_track, c));
            start += 90;
        }
        Clip music = Clip::make(ClipId{12}, clip_source::Media{stock, TimeRange{at30(0), at30(90)}},
                                TimeRange{at30(0), at30(90)});
        music.replaceable = Replaceable{0, SlotMedia::AudioOnly, std::nullopt};
        EXPECT_TRUE(p.timeline.insert_clip(audio_track, music));
        auto t = templates::from_project(TemplateMeta{"Trip"}, std::move(p));
        EXPECT_TRUE(t);
        tmpl = std::move(*t);
    }

    Clip& clip(std::uint64_t id) { return *tmpl.project.clip(ClipId{id}); }
};

inline const clip_source::Media& media_of(const Project& p, std::uint64_t clip) {
    return std::get<clip_source::Media>(p.clip(ClipId{clip})->content);
}


}  // namespace tarvine::models::testing
