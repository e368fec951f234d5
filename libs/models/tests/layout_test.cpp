#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "edit_fixture.hpp"
#include "tarvine/models/clip_ops.hpp"

namespace tarvine::models {
namespace {

using namespace testing;

TEST(AddClip, LengthsAtTheTimelineRate) {
    Fixture f;
    const MediaId m60 = f.media("/tmp/60.mp4", {60, 1}, 600, false);
    struct Case {
        MediaId media;
        TimeRange source;
        std::int64_t start;
        std::int64_t want_length;
    };
    const Case cases[] = {
        {f.movie, r30(0, 100), 0, 100},
        {m60, {{0, {60, 1}}, {60, {60, 1}}}, 200, 30},
        {m60, {{0, {60, 1}}, {1, {60, 1}}}, 300, 1},
        {f.still, r30(5000, 10), 400, 10},
    };
    for (const auto& c : cases) {
        auto id = f.p.add_clip(f.video, c.media, c.source, t30(c.start));
        ASSERT_TRUE(id.has_value()) << id.error().message();
        const Clip& clip = f.clip(*id);
        EXPECT_EQ(clip.timeline, r30(c.start, c.want_length));
        EXPECT_EQ(std::get<clip_source::Media>(clip.content).source, c.source);
        EXPECT_EQ(clip, Clip::make(*id, clip.content, clip.timeline));
    }
}

TEST(AddClip, RefusalsInCheckOrder) {
    Fixture f;
    f.place(f.video, r30(200, 50), r30(0, 50));
    const MediaId missing{999};
    const TrackId nowhere{999};
    expect_refusals(f.p, {
        {"unknown media first", TARVINE_EDIT(p.add_clip(nowhere, missing, r25(0, 10), t30(0))),
         msg(model_error::UnknownMedia{missing})},
        {"source rate before the track",
         TARVINE_EDIT(p.add_clip(nowhere, f.movie, r25(0, 10), t30(0))), rate_msg(k30, k25)},
        {"duration at another rate than its start",
         TARVINE_EDIT(p.add_clip(f.video, f.movie, TimeRange{{0, k30}, {4, k25}}, t30(0))),
         rate_msg(k30, k25)},
        {"start rate", TARVINE_EDIT(p.add_clip(f.video, f.movie, r30(0, 10), RationalTime{0, k25})),
         rate_msg(k30, k25)},
        {"empty source", TARVINE_EDIT(p.add_clip(f.video, f.movie, r30(0, 0), t30(0))), kInvalidRange},
        {"past the media end", TARVINE_EDIT(p.add_clip(f.video, f.movie, r30(0, 101), t30(0))),
         kOutOfBounds},
        {"negative source start", TARVINE_EDIT(p.add_clip(f.video, f.movie, r30(-1, 10), t30(0))),
         kOutOfBounds},
        {"unknown track", TARVINE_EDIT(p.add_clip(nowhere, f.movie, r30(0, 10), t30(0))),
         msg(model_error::UnknownTrack{nowhere})},
        {"media on a text track", TARVINE_EDIT(p.add_clip(f.text, f.movie, r30(0, 10), t30(0))),
         msg(model_error::TrackKindMismatch{f.text, TrackKind::Text})},
        {"overlap", TARVINE_EDIT(p.add_clip(f.video, f.movie, r30(0, 10), t30(249))),
         msg(model_error::ClipOverlap{f.video})},
    });
}

TEST(AddGeneratedClip, RefusalsInCheckOrder) {
    Fixture f;
    TextStyle neon;
    neon.effect_preset = "Neon";
    expect_refusals(f.p, {
        {"start rate", TARVINE_EDIT(p.add_generated_clip(f.text, generator::Text{}, r25(0, 10))),
         rate_msg(k30, k25)},
        {"duration rate",
         TARVINE_EDIT(p.add_generated_clip(f.text, generator::Text{}, TimeRange{{0, k30}, {10, k25}})),
         rate_msg(k30, k25)},
        {"empty range", TARVINE_EDIT(p.add_generated_clip(f.text, generator::Text{}, r30(0, 0))),
         kInvalidRange},
        {"unknown effect preset",
         TARVINE_EDIT(p.add_generated_clip(f.text, generator::Text{"a", neon}, r30(0, 10))),
         "invalid parameter: unknown text effect 'Neon'"},
        {"invalid generator",
         TARVINE_EDIT(p.add_generated_clip(f.sticker, generator::Sticker{"nope"}, r30(0, 10))),
         "invalid parameter: unknown sticker 'nope'"},
        {"text on a video track",
         TARVINE_EDIT(p.add_generated_clip(f.video, generator::Text{}, r30(0, 10))),
         msg(model_error::TrackKindMismatch{f.video, TrackKind::Video})},
    });
    TextStyle glow;
    glow.effect_preset = "glow";
    auto id = f.p.add_generated_clip(f.text, generator::Text{"a", glow}, r30(-5, 10));
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(std::get<Generator>(f.clip(*id).content).get<generator::Text>()->style.shadow);
    EXPECT_EQ(f.clip(*id).timeline, r30(-5, 10));
}

TEST(DuplicateClip, CopiesEverythingButIdAndLink) {
    Fixture f;
    const ClipId source = f.place(f.video, r30(0, 20), r30(0, 20));
    f.clip(source).link = LinkId{5};
    f.clip(source).volume.upsert_keyframe(3, 0.5F, Easing::ease_in());
    expect_refusals(f.p, {
        {"start rate", TARVINE_EDIT(p.duplicate_clip(source, f.video, RationalTime{0, k25})),
         rate_msg(k30, k25)},
        {"negative start", TARVINE_EDIT(p.duplicate_clip(source, f.video, t30(-1))), kInvalidRange},
        {"unknown clip", TARVINE_EDIT(p.duplicate_clip(ClipId{999}, f.video, t30(0))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"unknown track", TARVINE_EDIT(p.duplicate_clip(source, TrackId{999}, t30(0))),
         msg(model_error::UnknownTrack{TrackId{999}})},
        {"kind", TARVINE_EDIT(p.duplicate_clip(source, f.sticker, t30(0))),
         msg(model_error::TrackKindMismatch{f.sticker, TrackKind::Sticker})},
        {"its own place", TARVINE_EDIT(p.duplicate_clip(source, f.video, t30(0))),
         msg(model_error::ClipOverlap{f.video})},
    });
    auto copy = f.p.duplicate_clip(source, f.audio, t30(40));
    ASSERT_TRUE(copy.has_value());
    Clip expected = f.clip(source);
    expected.id = *copy;
    expected.link.reset();
    expected.timeline.start = t30(40);
    EXPECT_EQ(f.clip(*copy), expected);
    EXPECT_EQ(f.p.timeline.track_of_clip(*copy), f.audio);
}

TEST(SetGenerator, OnlyWhatTheTrackAccepts) {
    Fixture f;
    const ClipId media = f.place(f.video, r30(0, 20), r30(0, 20));
    const ClipId shape = f.place_generated(f.sticker, generator::Shape{}, r30(0, 20));
    TextStyle bad;
    bad.size = 0.0F;
    expect_refusals(f.p, {
        {"unknown clip", TARVINE_EDIT(p.set_generator(ClipId{999}, generator::SolidColor{})),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"media clip", TARVINE_EDIT(p.set_generator(media, generator::SolidColor{})),
         msg(model_error::TrackKindMismatch{f.video, TrackKind::Video})},
        {"generator checks before the kind",
         TARVINE_EDIT(p.set_generator(shape, generator::Text{"x", bad})),
         "invalid parameter: text size must be in 0.00000011920929..=4096"},
        {"text on a sticker track", TARVINE_EDIT(p.set_generator(shape, generator::Text{})),
         msg(model_error::TrackKindMismatch{f.sticker, TrackKind::Sticker})},
    });
    ASSERT_TRUE(f.p.set_generator(shape, generator::Sticker{"star"}));
    EXPECT_TRUE(std::get<Generator>(f.clip(shape).content).is<generator::Sticker>());
}

TEST(ReplaceClipSource, RefusalsInCheckOrder) {
    Fixture f;
    const ClipId clip = f.place(f.video, r30(0, 20), r30(0, 20));
    const ClipId frozen = f.place(f.video, r30(50, 20), r30(3, 1));
    f.clip(frozen).freeze_frame = true;
    const ClipId shape = f.place_generated(f.sticker, generator::Shape{}, r30(0, 20));
    expect_refusals(f.p, {
        {"unknown clip", TARVINE_EDIT(p.replace_clip_source(ClipId{999}, f.movie, r30(0, 5))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"freeze frame before the media",
         TARVINE_EDIT(p.replace_clip_source(frozen, MediaId{999}, r30(0, 5))),
         "invalid parameter: cannot replace the media of a freeze-frame clip"},
        {"unknown media", TARVINE_EDIT(p.replace_clip_source(clip, MediaId{999}, r30(0, 5))),
         msg(model_error::UnknownMedia{MediaId{999}})},
        {"source rate", TARVINE_EDIT(p.replace_clip_source(clip, f.pal, r30(0, 5))),
         rate_msg(k25, k30)},
        {"duration rate",
         TARVINE_EDIT(p.replace_clip_source(clip, f.pal, TimeRange{{0, k25}, {500, k30}})),
         rate_msg(k25, k30)},
        {"empty", TARVINE_EDIT(p.replace_clip_source(clip, f.pal, r25(0, 0))), kInvalidRange},
        {"past the end", TARVINE_EDIT(p.replace_clip_source(clip, f.pal, r25(200, 51))), kOutOfBounds},
        {"generated clip", TARVINE_EDIT(p.replace_clip_source(shape, f.pal, r25(0, 10))),
         msg(model_error::TrackKindMismatch{f.sticker, TrackKind::Sticker})},
    });
    ASSERT_TRUE(f.p.replace_clip_source(clip, f.pal, r25(200, 50)));
    EXPECT_EQ(f.clip(clip).content, (ClipSource{clip_source::Media{f.pal, r25(200, 50)}}));
    EXPECT_EQ(f.clip(clip).timeline, r30(0, 20));
}

TEST(TemplateMarkers, ReplaceableAndTextEditable) {
    Fixture f;
    const ClipId video = f.place(f.video, r30(0, 20), r30(0, 20));
    const ClipId audio = f.place(f.audio, r30(0, 20), r30(0, 20));
    const ClipId text = f.place_generated(f.text, generator::Text{}, r30(0, 20));
    const ClipId shape = f.place_generated(f.sticker, generator::Shape{}, r30(0, 20));
    const Replaceable any{1, SlotMedia::Any, std::nullopt};
    const Replaceable audio_only{2, SlotMedia::AudioOnly, "music"};
    expect_refusals(f.p, {
        {"unknown clip", TARVINE_EDIT(p.set_clip_replaceable(ClipId{999}, any)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"generated", TARVINE_EDIT(p.set_clip_replaceable(text, any)),
         "invalid parameter: replaceable slots apply only to media clips"},
        {"audio-only on video", TARVINE_EDIT(p.set_clip_replaceable(video, audio_only)),
         "invalid parameter: a AudioOnly slot cannot sit on a Video track"},
        {"any on audio", TARVINE_EDIT(p.set_clip_replaceable(audio, any)),
         "invalid parameter: a Any slot cannot sit on a Audio track"},
        {"clearing an unknown clip", TARVINE_EDIT(p.set_clip_replaceable(ClipId{999}, std::nullopt)),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"text editability of a shape", TARVINE_EDIT(p.set_clip_text_editable(shape, false)),
         "invalid parameter: text editability applies only to text generator clips"},
        {"text editability of media", TARVINE_EDIT(p.set_clip_text_editable(video, true)),
         "invalid parameter: text editability applies only to text generator clips"},
    });
    ASSERT_TRUE(f.p.set_clip_replaceable(video, Replaceable{3, SlotMedia::ImageOnly, "logo"}));
    EXPECT_EQ(f.clip(video).replaceable, (Replaceable{3, SlotMedia::ImageOnly, "logo"}));
    ASSERT_TRUE(f.p.set_clip_replaceable(audio, audio_only));
    f.clip(shape).replaceable = any;
    ASSERT_TRUE(f.p.set_clip_replaceable(shape, std::nullopt));
    EXPECT_EQ(f.clip(shape).replaceable, std::nullopt);
    ASSERT_TRUE(f.p.set_clip_text_editable(text, true));
    EXPECT_TRUE(f.clip(text).text_editable);
}

TEST(ShiftTrackClips, WorkedExamples) {
    struct Case {
        std::int64_t at, delta;
        std::optional<std::int64_t> result;
        std::int64_t second_start;
    };
    const Case cases[] = {
        {15, -5, 15, 15}, {40, 5, std::nullopt, 20}, {0, 7, 7, 27}, {20, 100, 120, 120},
    };
    for (const auto& c : cases) {
        Fixture f;
        const ClipId a = f.place(f.video, r30(0, 10), r30(0, 10));
        const ClipId b = f.place(f.video, r30(20, 10), r30(10, 10));
        auto r = f.p.shift_track_clips(f.video, t30(c.at), t30(c.delta));
        ASSERT_TRUE(r.has_value()) << r.error().message();
        EXPECT_EQ(*r, c.result ? std::optional(t30(*c.result)) : std::nullopt);
        EXPECT_EQ(f.clip(b).timeline.start, t30(c.second_start));
        EXPECT_EQ(f.clip(a).timeline.start, t30(c.at == 0 ? c.delta : 0));
    }
    // A clip that starts before `at` and reaches past it stays.
    Fixture f;
    const ClipId long_clip = f.place(f.video, r30(0, 30), r30(0, 30));
    EXPECT_EQ(*f.p.shift_track_clips(f.video, t30(10), t30(5)), std::nullopt);
    EXPECT_EQ(f.clip(long_clip).timeline.start, t30(0));
}

TEST(ShiftTrackClips, RefusalsLeaveEveryClipInPlace) {
    Fixture f;
    f.place(f.video, r30(0, 10), r30(0, 10));
    f.place(f.video, r30(20, 10), r30(10, 10));
    f.place(f.video, r30(40, 10), r30(20, 10));
    // Clips from a file may carry another rate or sit near the tick limit;
    // one of them must not leave the others half moved.
    Fixture odd = f;
    const ClipId stray = *ClipId::next();
    odd.p.timeline.tracks.at(odd.video).clips.emplace(
        stray, Clip::make(stray, clip_source::Media{odd.movie, r30(0, 1)},
                          TimeRange{{60, k25}, {5, k25}}));
    odd.p.timeline.clip_index.emplace(stray, odd.video);
    Fixture far = f;
    const ClipId edge = *ClipId::next();
    far.p.timeline.tracks.at(far.video).clips.emplace(
        edge, Clip::make(edge, clip_source::Media{far.movie, r30(0, 1)},
                         r30(std::numeric_limits<std::int64_t>::max() - 3, 1)));
    far.p.timeline.clip_index.emplace(edge, far.video);

    expect_refusals(f.p, {
        {"at rate", TARVINE_EDIT(p.shift_track_clips(f.video, RationalTime{15, k25}, t30(1))),
         rate_msg(k30, k25)},
        {"delta rate", TARVINE_EDIT(p.shift_track_clips(f.video, t30(15), RationalTime{1, k25})),
         rate_msg(k30, k25)},
        {"zero delta", TARVINE_EDIT(p.shift_track_clips(f.video, t30(15), t30(0))), kInvalidRange},
        {"unknown track", TARVINE_EDIT(p.shift_track_clips(TrackId{999}, t30(15), t30(1))),
         msg(model_error::UnknownTrack{TrackId{999}})},
        {"before zero", TARVINE_EDIT(p.shift_track_clips(f.video, t30(15), t30(-25))), kInvalidRange},
        {"into the clip before", TARVINE_EDIT(p.shift_track_clips(f.video, t30(15), t30(-15))),
         msg(model_error::ClipOverlap{f.video})},
    });
    expect_refusals(odd.p, {
        {"a clip at another rate",
         TARVINE_EDIT(p.shift_track_clips(odd.video, t30(15), t30(2))), rate_msg(k30, k25)},
    });
    expect_refusals(far.p, {
        {"a start past the tick limit",
         TARVINE_EDIT(p.shift_track_clips(far.video, t30(15), t30(5))), kOverflow},
    });
}

TEST(RippleDeleteClip, PullsLaterClipsLeft) {
    Fixture f;
    const ClipId a = f.place(f.video, r30(0, 10), r30(0, 10));
    const ClipId b = f.place(f.video, r30(10, 10), r30(10, 10));
    const ClipId c = f.place(f.video, r30(25, 10), r30(20, 10));
    const Clip removed = f.clip(b);
    auto r = f.p.ripple_delete_clip(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, removed);
    EXPECT_EQ(f.clip(a).timeline, r30(0, 10));
    EXPECT_EQ(f.clip(c).timeline, r30(15, 10));
    EXPECT_EQ(f.p.timeline.clip(b), nullptr);
    EXPECT_FALSE(f.p.timeline.track_of_clip(b));

    // A later clip at another rate refuses the edit before the clip is taken.
    Fixture odd;
    const ClipId first = odd.place(odd.video, r30(0, 10), r30(0, 10));
    const ClipId stray = *ClipId::next();
    odd.p.timeline.tracks.at(odd.video).clips.emplace(
        stray, Clip::make(stray, clip_source::Media{odd.movie, r30(0, 1)},
                          TimeRange{{60, k25}, {5, k25}}));
    odd.p.timeline.clip_index.emplace(stray, odd.video);
    expect_refusals(odd.p, {
        {"unknown clip", TARVINE_EDIT(p.ripple_delete_clip(ClipId{999})),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"later clip at another rate", TARVINE_EDIT(p.ripple_delete_clip(first)), rate_msg(k30, k25)},
    });
}

TEST(MoveClip, WithinAndAcrossTracks) {
    Fixture f;
    const ClipId a = f.place(f.video, r30(0, 10), r30(0, 10));
    const ClipId b = f.place(f.video, r30(20, 10), r30(10, 10));
    f.place(f.audio, r30(50, 10), r30(10, 10));
    expect_refusals(f.p, {
        {"start rate", TARVINE_EDIT(p.move_clip(a, f.video, RationalTime{3, k25})), rate_msg(k30, k25)},
        {"negative start", TARVINE_EDIT(p.move_clip(a, f.video, t30(-1))), kInvalidRange},
        {"unknown clip", TARVINE_EDIT(p.move_clip(ClipId{999}, f.video, t30(0))),
         msg(model_error::UnknownClip{ClipId{999}})},
        {"unknown track", TARVINE_EDIT(p.move_clip(a, TrackId{999}, t30(0))),
         msg(model_error::UnknownTrack{TrackId{999}})},
        {"kind", TARVINE_EDIT(p.move_clip(a, f.text, t30(0))),
         msg(model_error::TrackKindMismatch{f.text, TrackKind::Text})},
        {"onto the next clip", TARVINE_EDIT(p.move_clip(a, f.video, t30(15))),
         msg(model_error::ClipOverlap{f.video})},
        {"onto a clip of the other track", TARVINE_EDIT(p.move_clip(a, f.audio, t30(55))),
         msg(model_error::ClipOverlap{f.audio})},
    });
    ASSERT_TRUE(f.p.move_clip(a, f.video, t30(5)));  // overlaps only its own old place
    EXPECT_EQ(f.clip(a).timeline, r30(5, 10));
    const Clip before = f.clip(b);
    ASSERT_TRUE(f.p.move_clip(b, f.audio, t30(0)));
    EXPECT_EQ(f.p.timeline.track_of_clip(b), f.audio);
    Clip expected = before;
    expected.timeline = r30(0, 10);
    EXPECT_EQ(f.clip(b), expected);
    EXPECT_EQ(f.p.timeline.tracks.at(f.video).clips.count(b), 0u);
}

TEST(MediaPool, RemoveAndFindByPath) {
    Fixture f;
    f.place(f.video, r30(0, 10), r30(0, 10));
    expect_refusals(f.p, {
        {"in use", TARVINE_EDIT(p.remove_media(f.movie)), msg(model_error::MediaInUse{f.movie})},
        {"unknown", TARVINE_EDIT(p.remove_media(MediaId{999})),
         msg(model_error::UnknownMedia{MediaId{999}})},
    });
    auto removed = f.p.remove_media(f.pal);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->id, f.pal);
    EXPECT_EQ(f.p.find_media(f.pal), nullptr);
    EXPECT_EQ(f.p.find_media_by_path("/tmp/./movie.mp4"), f.movie);
    EXPECT_EQ(f.p.find_media_by_path("/tmp/pal.mp4"), std::nullopt);
}

TEST(SameFilePath, LexicalThenThroughTheFileSystem) {
    EXPECT_TRUE(same_file_path("/media/a.mp4", "/media/./a.mp4"));
    EXPECT_TRUE(same_file_path("/media//a.mp4", "/media/a.mp4"));
    EXPECT_FALSE(same_file_path("/media/a.mp4", "/media/b.mp4"));
    // Two forms of a missing file cannot be resolved.
    const auto cwd = std::filesystem::current_path();
    EXPECT_FALSE(same_file_path("missing-tarvine-file.mp4", cwd / "missing-tarvine-file.mp4"));

    const auto dir = std::filesystem::temp_directory_path() /
                     ("tarvine-same-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.mp4") << "x";
    std::filesystem::create_symlink(dir / "a.mp4", dir / "link.mp4");
    EXPECT_TRUE(same_file_path(dir / "a.mp4", dir / "." / "a.mp4"));
    EXPECT_TRUE(same_file_path(dir / "link.mp4", dir / "a.mp4"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarvine::models
