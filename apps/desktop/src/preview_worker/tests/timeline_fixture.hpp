#pragma once

// A stepped worker with recording links and a timeline built through the
// engine: media in the pool, tracks, clips and link groups, at 24/1.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "preview_worker/edit_helpers.hpp"
#include "session_support.hpp"
#include "tarvine/engine/action.hpp"

namespace tarvine::desktop::preview_worker::testing {

struct TimelineFixture {
    SessionWorker s;

    engine::Engine& e() { return s.w.engine(); }
    const models::Project& p() { return s.w.engine().project(); }
    core::Rational rate() { return p().timeline.frame_rate; }

    // A pool item at the timeline's rate, `frames` long, at `path`.
    models::MediaId media(const std::string& path = "/media/clip.mp4", std::int64_t frames = 1000) {
        models::Project copy = p();
        const models::MediaId id = *models::MediaId::next();
        copy.add_media(models::MediaSource{id, path, 1920, 1080, rate(), {frames, rate()}, true, false});
        e().replace_project(std::move(copy));
        return id;
    }
    models::TrackId track(models::TrackKind kind) {
        auto t = edit_helpers::ensure_track(e(), kind, 0);
        EXPECT_TRUE(t) << (t ? "" : t.error());
        return *t;
    }
    models::ClipId clip(models::TrackId track, models::MediaId m, std::int64_t start, std::int64_t length,
                        std::int64_t from = 0) {
        auto c = edit_helpers::add_clip(e(), track, edit_helpers::MediaContent{m, {{from, rate()}, {length, rate()}}},
                                        0, start);
        EXPECT_TRUE(c) << (c ? "" : c.error());
        return *c;
    }
    models::ClipId text(models::TrackId track, std::int64_t start, std::int64_t length) {
        auto c = edit_helpers::add_clip(e(), track, models::Generator(models::generator::Text{"Hi", {}}), length,
                                        start);
        EXPECT_TRUE(c) << (c ? "" : c.error());
        return *c;
    }
    void link(std::vector<models::ClipId> clips) {
        EXPECT_FALSE(edit_helpers::apply_logged(e(), engine::action::LinkClips{std::move(clips)}));
    }
    // [start, end) of a clip on the timeline.
    std::pair<std::int64_t, std::int64_t> span(models::ClipId c) {
        const models::Clip* found = p().clip(c);
        if (found == nullptr) return {-1, -1};
        return {found->timeline.start.value, found->timeline.start.value + found->timeline.duration.value};
    }
    // Runs one command through the worker's dispatcher.
    void run(PreviewCommand command) {
        s.w.send(std::move(command));
        s.w.run();
    }
    std::size_t published() {
        std::lock_guard lock(s.got->mutex);
        return s.got->projections.size();
    }
    static std::string id(models::ClipId c) { return std::to_string(c.value); }
    static std::string id(models::TrackId t) { return std::to_string(t.value); }
};

}  // namespace tarvine::desktop::preview_worker::testing
