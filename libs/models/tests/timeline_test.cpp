#include <gtest/gtest.h>

#include "tarvine/models/project.hpp"

namespace tarvine::models {
namespace {

using core::Rational;
using core::RationalTime;
using core::TimeRange;

constexpr Rational kRate{30, 1};

TimeRange range(std::int64_t start, std::int64_t dur, Rational rate = kRate) {
    return {{start, rate}, {dur, rate}};
}

Clip media_clip(std::uint64_t id, std::int64_t start, std::int64_t dur, Rational rate = kRate) {
    return Clip::make(ClipId{id}, clip_source::Media{MediaId{1}, range(0, dur)},
                      range(start, dur, rate));
}

Clip generated(std::uint64_t id, Generator g, std::int64_t start = 0, std::int64_t dur = 10) {
    return Clip::make(ClipId{id}, std::move(g), range(start, dur));
}

Track track(std::uint64_t id, TrackKind kind, bool main = false) {
    Track t = Track::make(TrackId{id}, kind, "t" + std::to_string(id));
    t.main = main;
    return t;
}

std::vector<std::uint64_t> order_of(const Timeline& tl) {
    std::vector<std::uint64_t> out;
    for (const TrackId id : tl.order) {
        out.push_back(id.value);
    }
    return out;
}

std::vector<std::uint64_t> mains(const Timeline& tl) {
    std::vector<std::uint64_t> out;
    for (const TrackId id : tl.order) {
        if (const Track* t = tl.track(id); t != nullptr && t->main) {
            out.push_back(id.value);
        }
    }
    return out;
}

// ---- main track and ordering ----------------------------------------------------

TEST(TrackOrder, PushAppliesMainAndOrderingRules) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Audio, true)));
    ASSERT_TRUE(tl.push_track(track(2, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(3, TrackKind::Text)));
    ASSERT_TRUE(tl.push_track(track(4, TrackKind::Video, true)));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{1, 2, 4, 3}));
    EXPECT_EQ(mains(tl), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(tl.main_track(), TrackId{2});
}

TEST(TrackOrder, TimelineWithoutVideoHasNoMain) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Text, true)));
    ASSERT_TRUE(tl.push_track(track(2, TrackKind::Audio, true)));
    EXPECT_TRUE(mains(tl).empty());
    EXPECT_FALSE(tl.main_track());
}

TEST(TrackOrder, RepairKeepsTheFirstMainVideoInOrder) {
    Timeline tl = Timeline::make(kRate);
    for (std::uint64_t id : {5, 6, 7}) {
        tl.tracks.emplace(TrackId{id}, track(id, TrackKind::Video, id != 5));
        tl.order.push_back(TrackId{id});
    }
    tl.order.push_back(TrackId{99});  // an id without a track is skipped
    tl.ensure_single_main_track();
    tl.sort_track_order();
    EXPECT_EQ(mains(tl).size(), 1U);
    EXPECT_TRUE(tl.track(TrackId{6})->main);
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{6, 5, 7, 99}));
}

TEST(TrackOrder, DuplicateTrackIdIsRefused) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(10, 0, 5)));
    const Timeline before = tl;
    auto r = tl.push_track(track(1, TrackKind::Audio));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is<model_error::InvalidTimeRange>());
    EXPECT_EQ(tl, before);
    EXPECT_FALSE(tl.insert_track_at(track(1, TrackKind::Video), 0));
    EXPECT_EQ(tl, before);
    // A new track arriving with a clip id already on the timeline, too.
    Track t2 = track(2, TrackKind::Video);
    t2.clips.emplace(ClipId{10}, media_clip(10, 0, 5));
    EXPECT_FALSE(tl.push_track(std::move(t2)));
    EXPECT_EQ(tl, before);
}

TEST(TrackEdits, MoveTrackStaysWithinItsClass) {
    Timeline tl = Timeline::make(kRate);
    for (auto [id, kind] : {std::pair{1, TrackKind::Audio}, {2, TrackKind::Video},
                            {3, TrackKind::Text}}) {
        ASSERT_TRUE(tl.push_track(track(static_cast<std::uint64_t>(id), kind)));
    }
    ASSERT_TRUE(tl.move_track(TrackId{1}, 5));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{1, 2, 3}));
    ASSERT_TRUE(tl.push_track(track(4, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(5, TrackKind::Sticker)));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{1, 2, 4, 5, 3}));
    ASSERT_TRUE(tl.move_track(TrackId{5}, 2));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{1, 2, 5, 4, 3}));
    EXPECT_EQ(tl.move_track(TrackId{9}, 0).error(), ModelError(model_error::UnknownTrack{TrackId{9}}));
}

TEST(TrackEdits, RemoveAndRestoreMainTrack) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(2, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(3, TrackKind::Audio)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(10, 0, 5)));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{3, 1, 2}));

    auto removed = tl.remove_track(TrackId{1});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->clips.size(), 1U);
    EXPECT_FALSE(tl.clip_index.contains(ClipId{10}));
    EXPECT_EQ(mains(tl), (std::vector<std::uint64_t>{2}));
    EXPECT_FALSE(tl.remove_track(TrackId{1}));

    ASSERT_TRUE(tl.restore_track(std::move(*removed), 1));
    EXPECT_EQ(order_of(tl), (std::vector<std::uint64_t>{3, 1, 2}));
    EXPECT_EQ(mains(tl), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(tl.track_of_clip(ClipId{10}), TrackId{1});
}

TEST(TrackEdits, RestoreRefusesPresentIds) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(10, 0, 5)));
    const Timeline before = tl;
    EXPECT_TRUE(tl.restore_track(track(1, TrackKind::Video), 0).error().is<model_error::InvalidTimeRange>());
    Track other = track(2, TrackKind::Video);
    other.clips.emplace(ClipId{10}, media_clip(10, 0, 5));
    EXPECT_TRUE(tl.restore_track(std::move(other), 0).error().is<model_error::InvalidTimeRange>());
    EXPECT_EQ(tl, before);
}

// ---- clip insertion -------------------------------------------------------------

TEST(InsertClip, RefusalsInCheckOrder) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(2, TrackKind::Sticker)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(10, 100, 50)));

    struct Case {
        const char* name;
        std::uint64_t track;
        Clip clip;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"duplicate id before unknown track", 99, media_clip(10, 0, 1),
         "clip id ClipId#10 already exists on the timeline"},
        {"unknown track", 99, media_clip(11, 0, 1), "unknown track: TrackId#99"},
        {"text on video", 1, generated(12, generator::Text{}),
         "track TrackId#1 (Video) cannot hold this clip"},
        {"media on sticker", 2, media_clip(13, 0, 1),
         "track TrackId#2 (Sticker) cannot hold this clip"},
        {"other rate, far away", 1, media_clip(14, 100000, 5, Rational{25, 1}),
         "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 30, den: 1 }"},
        {"one tick into the existing clip", 1, media_clip(15, 149, 10),
         "clip overlaps an existing clip on TrackId#1"},
        {"ends one tick into it", 1, media_clip(16, 50, 51),
         "clip overlaps an existing clip on TrackId#1"},
        {"starts where it ends", 1, media_clip(17, 150, 10), ""},
        {"zero length inside", 1, media_clip(18, 120, 0), ""},
        {"solid colour on sticker", 2, generated(19, generator::SolidColor{}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Timeline before = tl;
        auto r = tl.insert_clip(TrackId{c.track}, c.clip);
        if (c.message.empty()) {
            ASSERT_TRUE(r);
            EXPECT_EQ(tl.clip(c.clip.id), &tl.track(TrackId{c.track})->clips.at(c.clip.id));
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), c.message);
            EXPECT_EQ(tl, before);
        }
    }
}

TEST(InsertClip, KindRule) {
    const std::pair<Generator, TrackKind> rows[] = {
        {generator::Text{}, TrackKind::Text},       {generator::SolidColor{}, TrackKind::Sticker},
        {generator::Shape{}, TrackKind::Sticker},   {generator::Sticker{}, TrackKind::Sticker},
        {generator::Lottie{}, TrackKind::Sticker},  {generator::Effect{}, TrackKind::Effect},
        {generator::Filter{}, TrackKind::Filter},   {generator::Adjustment{}, TrackKind::Adjustment},
    };
    const TrackKind kinds[] = {TrackKind::Video,  TrackKind::Audio,  TrackKind::Text,
                               TrackKind::Sticker, TrackKind::Effect, TrackKind::Filter,
                               TrackKind::Adjustment};
    for (const auto& [g, home] : rows) {
        for (const TrackKind k : kinds) {
            EXPECT_EQ(accepts(k, g), k == home) << g.name() << " on " << k;
        }
    }
    const ClipSource media = clip_source::Media{};
    for (const TrackKind k : kinds) {
        EXPECT_EQ(accepts(k, media), k == TrackKind::Video || k == TrackKind::Audio) << k;
    }
}

TEST(TimelineQueries, DurationEndSortedAndAudio) {
    Timeline tl = Timeline::make(kRate);
    EXPECT_EQ(tl.duration(), (RationalTime{0, kRate}));
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.push_track(track(2, TrackKind::Audio)));
    EXPECT_EQ(tl.track(TrackId{1})->end(), 0);
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(8, 10, 0)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(3, 10, 20)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(5, 0, 10)));
    EXPECT_EQ(tl.duration(), (RationalTime{30, kRate}));
    std::vector<std::uint64_t> ids;
    for (const Clip* c : tl.track(TrackId{1})->clips_sorted()) {
        ids.push_back(c->id.value);
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{5, 3, 8}));

    // Video without link plays its own audio; linked audio on an audio track
    // takes over; a freeze frame is silent.
    EXPECT_TRUE(tl.clip_plays_own_audio(ClipId{3}));
    tl.clip(ClipId{3})->link = LinkId{4};
    EXPECT_TRUE(tl.clip_plays_own_audio(ClipId{3}));
    Clip audio = media_clip(20, 10, 20);
    audio.link = LinkId{4};
    ASSERT_TRUE(tl.insert_clip(TrackId{2}, audio));
    EXPECT_FALSE(tl.clip_plays_own_audio(ClipId{3}));
    EXPECT_TRUE(tl.clip_plays_own_audio(ClipId{20}));
    EXPECT_TRUE(tl.clip_has_linked_audio(ClipId{20}));
    tl.clip(ClipId{5})->freeze_frame = true;
    EXPECT_FALSE(tl.clip_plays_own_audio(ClipId{5}));
    EXPECT_FALSE(tl.clip_plays_own_audio(ClipId{77}));
}

TEST(TimelineQueries, OverlapQuery) {
    Track t = track(1, TrackKind::Video);
    t.clips.emplace(ClipId{1}, media_clip(1, 10, 10));
    EXPECT_EQ(t.overlapping_clip(range(19, 5)), true);
    EXPECT_EQ(t.overlapping_clip(range(20, 5)), false);
    EXPECT_EQ(t.overlapping_clip(range(12, 0)), false);
    EXPECT_EQ(t.overlapping_clip(range(12, 3), ClipId{1}), false);
    EXPECT_TRUE(t.overlapping_clip(range(500, 0, Rational{24, 1})).error().is<model_error::RateMismatch>());
}

TEST(TakeClip, RemovesFromTrackAndIndex) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.push_track(track(1, TrackKind::Video)));
    ASSERT_TRUE(tl.insert_clip(TrackId{1}, media_clip(4, 0, 5)));
    auto c = tl.take_clip(ClipId{4});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, ClipId{4});
    EXPECT_TRUE(tl.clip_index.empty());
    EXPECT_TRUE(tl.track(TrackId{1})->clips.empty());
    EXPECT_FALSE(tl.take_clip(ClipId{4}));
}

// ---- markers --------------------------------------------------------------------

TEST(Markers, RescaledToTimelineRateAndSorted) {
    Timeline tl = Timeline::make(Rational{24, 1});
    struct Case {
        std::uint64_t id;
        RationalTime tick;
        std::int64_t want;
    };
    const Case cases[] = {
        {1, {15, {30, 1}}, 12},
        {2, {1, {60, 1}}, 0},
        {3, {1, {16, 1}}, 2},
        {4, {12, {24, 1}}, 12},
        {0, {12, {24, 1}}, 12},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tl.add_marker(Marker{MarkerId{c.id}, c.tick, "m", MarkerColor::Red}));
        EXPECT_EQ(tl.marker(MarkerId{c.id})->tick, (RationalTime{c.want, {24, 1}}));
    }
    std::vector<std::uint64_t> ids;
    for (const Marker& m : tl.markers) {
        ids.push_back(m.id.value);
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 3, 0, 1, 4}));
}

TEST(Markers, Refusals) {
    Timeline tl = Timeline::make(kRate);
    ASSERT_TRUE(tl.add_marker(Marker{MarkerId{1}, {5, kRate}, "a", MarkerColor::Teal}));
    ASSERT_TRUE(tl.add_marker(Marker{MarkerId{2}, {9, kRate}, "b", MarkerColor::Blue}));
    const Timeline before = tl;
    for (const Marker& m : {Marker{MarkerId{3}, {-1, kRate}, "", {}},
                            Marker{MarkerId{3}, {1, {0, 1}}, "", {}},
                            Marker{MarkerId{3}, {1, {30, -1}}, "", {}},
                            Marker{MarkerId{1}, {1, kRate}, "", {}}}) {
        EXPECT_TRUE(tl.add_marker(m).error().is<model_error::InvalidTimeRange>());
    }
    EXPECT_TRUE(tl.set_marker(MarkerId{1}, {-3, kRate}, "x", MarkerColor::Green)
                    .error()
                    .is<model_error::InvalidTimeRange>());
    EXPECT_EQ(tl.set_marker(MarkerId{7}, {3, kRate}, "x", MarkerColor::Green).error().message(),
              "unknown marker: MarkerId#7");
    EXPECT_EQ(tl, before);

    ASSERT_TRUE(tl.set_marker(MarkerId{1}, {20, kRate}, "late", MarkerColor::Green));
    EXPECT_EQ(tl.markers.back(), (Marker{MarkerId{1}, {20, kRate}, "late", MarkerColor::Green}));
    EXPECT_EQ(tl.remove_marker(MarkerId{2})->name, "b");
    EXPECT_FALSE(tl.remove_marker(MarkerId{2}));
}

TEST(Markers, ColourCycle) {
    EXPECT_EQ(marker_color_cycle(4), MarkerColor::Red);
    EXPECT_EQ(marker_color_cycle(8), MarkerColor::Teal);
    EXPECT_EQ(file_name(MarkerColor::Red), "red");
    EXPECT_EQ(marker_color_from_file_name("green"), MarkerColor::Green);
}

// ---- transitions ----------------------------------------------------------------

Project project_with_cut(TrackKind kind = TrackKind::Video) {
    Project p = *Project::make("p", kRate);
    EXPECT_TRUE(p.timeline.push_track(track(1, kind)));
    auto make = [&](std::uint64_t id, std::int64_t start, std::int64_t dur) {
        return kind == TrackKind::Text ? generated(id, generator::Text{}, start, dur)
                                       : media_clip(id, start, dur);
    };
    EXPECT_TRUE(p.timeline.insert_clip(TrackId{1}, make(1, 0, 10)));
    EXPECT_TRUE(p.timeline.insert_clip(TrackId{1}, make(2, 10, 10)));
    EXPECT_TRUE(p.timeline.insert_clip(TrackId{1}, make(3, 21, 10)));
    return p;
}

TEST(Transitions, AddReplaceSetRemove) {
    Project p = project_with_cut();
    ASSERT_TRUE(p.add_transition(ClipId{1}, "crossfade"));
    ASSERT_TRUE(p.timeline.track(TrackId{1})->transition_after(ClipId{1}));
    ASSERT_TRUE(p.set_transition(ClipId{1}, -5));
    EXPECT_EQ(p.timeline.track(TrackId{1})->transition_after(ClipId{1})->duration, 1);
    ASSERT_TRUE(p.add_transition(ClipId{1}, "slide"));
    const auto& list = p.timeline.track(TrackId{1})->transitions;
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0], (Transition{"slide", ClipId{1}, ClipId{2}, 24}));
    ASSERT_TRUE(p.remove_transition(ClipId{1}));
    EXPECT_TRUE(list.empty());
}

TEST(Transitions, Refusals) {
    Project p = project_with_cut();
    Project audio = project_with_cut(TrackKind::Audio);
    const Project before = p;
    struct Case {
        std::expected<void, ModelError> result;
        std::string message;
    };
    const Case cases[] = {
        {p.add_transition(ClipId{1}, "Crossfade"), "invalid parameter: unknown transition 'Crossfade'"},
        {p.add_transition(ClipId{9}, "crossfade"), "unknown clip: ClipId#9"},
        {audio.add_transition(ClipId{1}, "crossfade"),
         "invalid parameter: transitions aren't supported on Audio lanes"},
        {p.add_transition(ClipId{2}, "crossfade"),
         "invalid parameter: clip has no abutting clip to its right"},
        {p.remove_transition(ClipId{1}),
         "invalid parameter: clip has no transition at its right junction"},
        {p.set_transition(ClipId{9}, 4), "unknown clip: ClipId#9"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error().message(), c.message);
    }
    EXPECT_EQ(p, before);
    Project text = project_with_cut(TrackKind::Text);
    EXPECT_TRUE(text.add_transition(ClipId{1}, "wipe_left"));
}

TEST(Transitions, SnapshotPruneRestore) {
    Project p = project_with_cut();
    ASSERT_TRUE(p.timeline.push_track(track(2, TrackKind::Audio)));
    EXPECT_FALSE(p.timeline.any_track_has_transitions());
    ASSERT_TRUE(p.add_transition(ClipId{1}, "crossfade"));
    EXPECT_TRUE(p.timeline.any_track_has_transitions());
    const TransitionsSnapshot snap = p.timeline.transitions_snapshot();
    ASSERT_EQ(snap.size(), 2U);
    EXPECT_EQ(snap[0].first, TrackId{2});
    EXPECT_TRUE(snap[0].second.empty());

    EXPECT_FALSE(p.timeline.prune_invalid_transitions());
    // Move the right clip one tick later: the cut is gone.
    p.timeline.clip(ClipId{2})->timeline.start.value = 11;
    EXPECT_TRUE(p.timeline.prune_invalid_transitions());
    EXPECT_FALSE(p.timeline.any_track_has_transitions());
    p.timeline.clip(ClipId{2})->timeline.start.value = 10;
    p.restore_transitions(snap);
    EXPECT_EQ(p.timeline.track(TrackId{1})->transitions.size(), 1U);
    EXPECT_TRUE(p.timeline.track(TrackId{1})->clips_adjacent(ClipId{1}, ClipId{2}));
    EXPECT_FALSE(p.timeline.track(TrackId{1})->clips_adjacent(ClipId{2}, ClipId{3}));
    EXPECT_EQ(Transition::make("x", ClipId{1}, ClipId{2}, 0).duration, 1);
}

}  // namespace
}  // namespace tarvine::models
