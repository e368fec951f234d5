#pragma once

// A small project for the edit tests: one track of each kind at 30/1, a
// 100-tick video with audio, a still image and a 25/1 media item; plus a
// runner for tables of refused edits.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tarvine/models/project.hpp"

namespace tarvine::models::testing {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

inline constexpr Rational k30{30, 1};
inline constexpr Rational k25{25, 1};

inline RationalTime t30(std::int64_t v) { return {v, k30}; }
inline TimeRange r30(std::int64_t start, std::int64_t dur) { return {{start, k30}, {dur, k30}}; }
inline TimeRange r25(std::int64_t start, std::int64_t dur) { return {{start, k25}, {dur, k25}}; }

struct Fixture {
    Project p;
    TrackId video, audio, text, sticker, effect, filter, adjustment;
    MediaId movie;  // 100 ticks at 30/1, 1920 wide, with audio
    MediaId still;  // an image
    MediaId pal;    // 250 ticks at 25/1

    Fixture() {
        p = *Project::make("test", k30);
        auto track = [&](TrackKind kind, const char* name) {
            const TrackId id = *TrackId::next();
            EXPECT_TRUE(p.timeline.push_track(Track::make(id, kind, name)).has_value());
            return id;
        };
        video = track(TrackKind::Video, "Main");
        audio = track(TrackKind::Audio, "Audio");
        text = track(TrackKind::Text, "Text");
        sticker = track(TrackKind::Sticker, "Sticker");
        effect = track(TrackKind::Effect, "Effect");
        filter = track(TrackKind::Filter, "Filter");
        adjustment = track(TrackKind::Adjustment, "Adjustment");
        movie = media("/tmp/movie.mp4", k30, 100, false);
        still = media("/tmp/still.png", k30, 1, true);
        pal = media("/tmp/pal.mp4", k25, 250, false);
    }

    MediaId media(const char* path, Rational rate, std::int64_t duration, bool image) {
        const MediaId id = *MediaId::next();
        p.add_media(MediaSource{id, path, 1920, 1080, rate, {duration, rate}, !image, image});
        return id;
    }

    // A media clip of `movie` placed directly on a track.
    ClipId place(TrackId track, TimeRange timeline, TimeRange source, MediaId m = {}) {
        const MediaId use = m.value == 0 ? movie : m;
        auto id = p.timeline.insert_clip(
            track, Clip::make(*ClipId::next(), clip_source::Media{use, source}, timeline));
        EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().message());
        return id.value_or(ClipId{});
    }

    ClipId place_generated(TrackId track, Generator g, TimeRange timeline) {
        auto id = p.timeline.insert_clip(track, Clip::make(*ClipId::next(), std::move(g), timeline));
        EXPECT_TRUE(id.has_value()) << (id ? "" : id.error().message());
        return id.value_or(ClipId{});
    }

    Clip& clip(ClipId id) { return *p.timeline.clip(id); }
};

template <class T>
std::optional<ModelError> error_of(const std::expected<T, ModelError>& r) {
    if (r) {
        return std::nullopt;
    }
    return r.error();
}

// One refused edit: what it is, the edit, and the exact message.
struct Refusal {
    std::string what;
    std::function<std::optional<ModelError>(Project&)> edit;
    std::string message;
};

// Each edit must fail with its message and leave the project exactly as it was.
inline void expect_refusals(const Project& base, const std::vector<Refusal>& refusals) {
    for (const auto& r : refusals) {
        Project p = base;
        const auto error = r.edit(p);
        if (!error) {
            ADD_FAILURE() << r.what << ": accepted";
            continue;
        }
        EXPECT_EQ(error->message(), r.message) << r.what;
        EXPECT_TRUE(p == base) << r.what << ": project changed";
    }
}

#define TARVINE_EDIT(expr) [&](Project& p) { return ::tarvine::models::testing::error_of(expr); }

}  // namespace tarvine::models::testing

namespace tarvine::models::testing {

// The display text of a model error record.
template <class E>
std::string msg(E e) {
    return ModelError(std::move(e)).message();
}

inline std::string rate_msg(Rational expected, Rational got) {
    return msg(model_error::RateMismatch{expected, got});
}

inline const std::string kInvalidRange = msg(model_error::InvalidTimeRange{});
inline const std::string kOutOfBounds = msg(model_error::SourceOutOfBounds{});
inline const std::string kOverflow = msg(model_error::TimeOverflow{});

}  // namespace tarvine::models::testing
