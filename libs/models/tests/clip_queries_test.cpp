#include <gtest/gtest.h>

#include "edit_fixture.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/clip_queries.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

TEST(ClipAt, HalfOpenRangesAndRates) {
    Fixture f;
    const ClipId a = f.place(f.video, r30(0, 10), r30(0, 10));
    const ClipId b = f.place(f.video, r30(10, 10), r30(0, 10));
    const Track& track = *f.p.timeline.track(f.video);
    EXPECT_EQ((*clip_at(track, t30(0)))->id, a);
    EXPECT_EQ((*clip_at(track, t30(9)))->id, a);
    EXPECT_EQ((*clip_at(track, t30(10)))->id, b);
    EXPECT_EQ(*clip_at(track, t30(20)), nullptr);
    EXPECT_EQ(*clip_at(track, t30(-1)), nullptr);
    EXPECT_EQ(clip_at(track, RationalTime{500, k25}).error().message(), rate_msg(k25, k30));
    EXPECT_EQ(*clip_at(*f.p.timeline.track(f.text), RationalTime{5, k25}), nullptr);
}

TEST(ClipGain, VolumeTimesFades) {
    struct Case {
        std::int64_t t, d, fade_in, fade_out;
        float volume, want;
    };
    const Case cases[] = {
        {0, 100, 10, 0, 1.0F, 0.0F},   {5, 100, 10, 0, 0.8F, 0.4F},  {10, 100, 10, 0, 0.8F, 0.8F},
        {95, 100, 0, 10, 1.0F, 0.5F},  {100, 100, 0, 10, 1.0F, 0.0F}, {120, 100, 0, 10, 1.0F, 0.0F},
        {-3, 100, 10, 0, 1.0F, 0.0F},  {5, 10, 10, 10, 1.0F, 0.25F}, {5, 100, -4, -4, 0.7F, 0.7F},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(clip_gain_at(c.t, c.d, Param<float>(c.volume), c.fade_in, c.fade_out), c.want)
            << c.t << " of " << c.d;
    }
    const auto envelope = Param<float>::keyframed({{0, 0.0F, Easing::linear(), {}}, {10, 1.0F, Easing::linear(), {}}});
    EXPECT_FLOAT_EQ(clip_gain_at(5, 100, envelope, 0, 0), 0.5F);
}

TEST(ClipRowFlags, ByContentTrackAndMedia) {
    Fixture f;
    const ClipId video = f.place(f.video, r30(0, 10), r30(0, 10));
    const ClipId frozen = f.place(f.video, r30(20, 10), r30(0, 1));
    f.clip(frozen).freeze_frame = true;
    const ClipId linked = f.place(f.video, r30(40, 10), r30(0, 10));
    f.clip(linked).link = LinkId{9};
    const ClipId linked_audio = f.place(f.audio, r30(40, 10), r30(0, 10));
    f.clip(linked_audio).link = LinkId{9};
    const ClipId image = f.place(f.video, r30(60, 10), r30(0, 1), f.still);
    const ClipId orphan = f.place(f.video, r30(80, 10), r30(0, 1));
    std::get<clip_source::Media>(f.clip(orphan).content).media = MediaId{999};
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 10));
    const ClipId shape = f.place_generated(f.sticker, generator::Shape{}, r30(0, 10));
    using F = ClipRowFlags;
    struct Case {
        const char* what;
        ClipId clip;
        TrackKind kind;
        F want;
    };
    const Case cases[] = {
        {"video", video, TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"frozen", frozen, TrackKind::Video, {1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0}},
        {"audio already extracted", linked, TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"audio clip", linked_audio, TrackKind::Audio, {0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0}},
        {"image", image, TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"media not in the pool", orphan, TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"text", text, TrackKind::Text, {1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0}},
        {"shape", shape, TrackKind::Sticker, {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0}},
    };
    const AudioLinks links = audio_links(f.p.timeline);
    for (const auto& c : cases) {
        EXPECT_EQ(clip_row_flags(f.p, f.clip(c.clip), c.kind), c.want) << c.what;
        EXPECT_EQ(clip_row_flags(f.p, f.clip(c.clip), c.kind, links), c.want) << c.what;
    }
}

TEST(TimelineBeats, MapsSourceBeatsOntoTheClip) {
    Clip c = Clip::make(ClipId{1}, clip_source::Media{MediaId{1}, r30(100, 100)}, r30(1000, 50));
    c.beats = {90, 100, 150, 199, 200};
    EXPECT_EQ(timeline_beats(c), (std::vector<std::int64_t>{1000, 1025, 1050}));
    c.reversed = true;
    EXPECT_EQ(timeline_beats(c), (std::vector<std::int64_t>{1001, 1025, 1050}));
    const Clip text = Clip::make(ClipId{2}, Generator(generator::Text{}), r30(0, 10));
    EXPECT_TRUE(timeline_beats(text).empty());
    std::get<clip_source::Media>(c.content).source = r30(100, 0);
    EXPECT_TRUE(timeline_beats(c).empty());
}

}  // namespace
}  // namespace tarvine::models
