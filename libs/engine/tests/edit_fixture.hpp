#pragma once

// A project for the clip and track action tests, loaded into an engine:
// at 30/1, a main video track holding three abutting clips A [0, 60),
// B [60, 150) and C [150, 210) of a 300-tick movie, with transitions A->B
// and B->C; an audio, a text, a sticker and an empty second video track.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::engine::test {

inline constexpr core::Rational k30{30, 1};
inline core::RationalTime t30(std::int64_t v) { return {v, k30}; }
inline core::TimeRange r30(std::int64_t start, std::int64_t dur) { return {{start, k30}, {dur, k30}}; }

struct EditFixture : EngineFixture {
    models::TrackId video, video2, audio, text, sticker;
    models::MediaId movie, still;
    models::ClipId a, b, c;

    EditFixture() {
        models::Project p = models::Project::make("edits", k30).value();
        auto track = [&](models::TrackKind kind, const char* name) {
            return p.timeline.push_track(models::Track::make(models::TrackId::next().value(), kind, name))
                .value();
        };
        video = track(models::TrackKind::Video, "Main");
        video2 = track(models::TrackKind::Video, "Overlay");
        audio = track(models::TrackKind::Audio, "Audio");
        text = track(models::TrackKind::Text, "Titles");
        sticker = track(models::TrackKind::Sticker, "Stickers");
        movie = models::MediaId::next().value();
        p.add_media(models::MediaSource{movie, "/tmp/movie.mp4", 1920, 1080, k30, t30(300), true, false});
        still = models::MediaId::next().value();
        p.add_media(models::MediaSource{still, "/tmp/still.png", 640, 480, k30, t30(1), false, true});
        a = place(p, video, r30(0, 60), r30(0, 60));
        b = place(p, video, r30(60, 90), r30(60, 90));
        c = place(p, video, r30(150, 60), r30(150, 60));
        EXPECT_TRUE(p.add_transition(a, "crossfade").has_value());
        EXPECT_TRUE(p.add_transition(b, "slide").has_value());
        engine.replace_project(std::move(p));
    }

    models::ClipId place(models::Project& p, models::TrackId track, core::TimeRange timeline,
                         core::TimeRange source) {
        auto clip = models::Clip::make(models::ClipId::next().value(),
                                       models::clip_source::Media{movie, source}, timeline);
        return p.timeline.insert_clip(track, std::move(clip)).value();
    }

    models::Project& live() { return EngineTestAccess::project(engine); }
    const models::Clip& clip(models::ClipId id) { return *engine.project().clip(id); }
    const models::Track& track(models::TrackId id) { return *engine.project().timeline.track(id); }

    // The change an applied edit reported.
    static ProjectChange change_of(const std::expected<ApplyOutcome, EngineError>& out) {
        EXPECT_TRUE(out.has_value()) << (out ? "" : out.error().message());
        return std::get<outcome::Edited>(out.value()).change;
    }

    // Applies an action that must fail with `text` and change nothing.
    void expect_refused(Action action, const std::string& message, const std::string& what = "") {
        const models::Project before = engine.project();
        const std::uint64_t revision = engine.revision();
        const std::size_t undo = engine.history().undo_len();
        auto out = engine.apply(std::move(action));
        ASSERT_FALSE(out.has_value()) << what << ": accepted";
        EXPECT_EQ(out.error().message(), message) << what;
        EXPECT_TRUE(engine.project() == before) << what << ": project changed";
        EXPECT_EQ(engine.revision(), revision) << what;
        EXPECT_EQ(engine.history().undo_len(), undo) << what;
    }

    // Undo gives `before` back and redo `after`, twice over.
    void expect_undo_redo(const models::Project& before, const models::Project& after,
                          const std::string& what = "") {
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(engine.undo()) << what;
            EXPECT_TRUE(engine.project() == before) << what << ": undo";
            ASSERT_TRUE(engine.redo()) << what;
            EXPECT_TRUE(engine.project() == after) << what << ": redo";
        }
    }
};

inline std::string unknown_clip_text(models::ClipId id) { return "unknown clip: " + id.to_string(); }
inline std::string unknown_track_text(models::TrackId id) {
    return "unknown track: " + id.to_string();
}
inline const std::string kInvalidRange =
    "invalid time range (negative or zero duration where positive required)";

}  // namespace tarvine::engine::test
