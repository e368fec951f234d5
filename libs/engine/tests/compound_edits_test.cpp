#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "support.hpp"
#include "tarvine/engine/compound_edits.hpp"
#include "tarvine/engine/testing/compound_faults.hpp"
#include "tarvine/models/retiming.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using core::Rational;
using core::RationalTime;
using core::TimeRange;
using models::ClipId;
using models::MediaId;
using models::TrackId;
using models::TrackKind;

namespace {

constexpr Rational k30{30, 1};
RationalTime t(std::int64_t v) { return {v, k30}; }
TimeRange r(std::int64_t start, std::int64_t dur) { return {{start, k30}, {dur, k30}}; }

// A 30/1 project: a main video track with clip X [100, 200) playing a movie
// from source tick 500 and clip Y [200, 260) after it; a 24/1 movie, a
// still and a sound-only item in the pool.
class CompoundEdits : public ::testing::Test, protected EngineFixture {
protected:
    void SetUp() override {
        models::Project p = models::Project::make("compound", k30).value();
        video = add_track(p, TrackKind::Video, "Main");
        movie = media(p, k30, 3000, 1920, true, false);
        movie24 = media(p, {24, 1}, 2400, 1280, true, false);
        silent = media(p, k30, 3000, 1920, false, false);
        still = media(p, {1000, 1}, 5000, 640, false, true);
        sound = media(p, {1000, 1}, 60000, 0, true, false);
        x = place(p, video, movie, r(100, 100), r(500, 100));
        y = place(p, video, movie, r(200, 60), r(900, 60));
        engine.replace_project(std::move(p));
    }
    void TearDown() override { engine::testing::set_compound_fault_hook({}); }

    static MediaId media(models::Project& p, Rational rate, std::int64_t frames, std::uint32_t width,
                         bool audio, bool image) {
        const MediaId id = MediaId::next().value();
        p.add_media(models::MediaSource{id, "/tmp/m" + std::to_string(id.value), width,
                                        width == 0 ? 0u : 720u, rate, {frames, rate}, audio, image});
        return id;
    }
    static ClipId place(models::Project& p, TrackId track, MediaId m, TimeRange timeline,
                        TimeRange source) {
        auto clip = models::Clip::make(ClipId::next().value(), models::clip_source::Media{m, source},
                                       timeline);
        return p.timeline.insert_clip(track, std::move(clip)).value();
    }

    models::Project& live() { return EngineTestAccess::project(engine); }
    const models::Clip& clip(ClipId id) { return *engine.project().clip(id); }

    // The action must fail with `text` and leave everything as it was.
    void expect_refused(Action action, const std::string& text) {
        const models::Project before = engine.project();
        const std::uint64_t revision = engine.revision();
        const std::size_t undo = history().undo_len();
        auto out = engine.apply(std::move(action));
        ASSERT_FALSE(out) << "accepted, expected: " << text;
        EXPECT_EQ(out.error().message(), text);
        EXPECT_TRUE(engine.project() == before) << text;
        EXPECT_EQ(engine.revision(), revision);
        EXPECT_EQ(history().undo_len(), undo);
    }

    ClipId created(const std::expected<ApplyOutcome, EngineError>& out) {
        EXPECT_TRUE(out) << (out ? "" : out.error().message());
        return std::get<change::Created>(std::get<outcome::Edited>(*out).change).clip;
    }

    // Undo gives `before` back, redo `after`, twice over.
    void expect_undo_redo(const models::Project& before, const models::Project& after) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(engine.undo());
            EXPECT_TRUE(engine.project() == before) << "undo " << i;
            ASSERT_TRUE(engine.redo());
            EXPECT_TRUE(engine.project() == after) << "redo " << i;
        }
    }

    // Fails the named step (and, with `rollback`, the rollback too) and
    // checks that the project is left as it was, or that the rollback's
    // failure is logged.
    std::shared_ptr<CaptureSink> fail_at(std::string step, std::optional<std::string> rollback) {
        engine::testing::set_compound_fault_hook(
            [step, rollback](std::string_view s) -> std::optional<EngineError> {
                if (s == step || (rollback && s == *rollback)) {
                    return EngineError::unsupported("injected " + std::string(s));
                }
                return std::nullopt;
            });
        return capture(step.substr(0, step.find('.')));
    }

    // Captures the events of a compound edit's module target.
    static std::shared_ptr<CaptureSink> capture(const std::string& edit) {
        auto sink = std::make_shared<CaptureSink>();
        const std::string target = "tarvine_engine::action::edit::" + edit;
        auto logger = spdlog::get(target);
        if (!logger) {
            logger = std::make_shared<spdlog::logger>(target);
            spdlog::register_logger(logger);
        }
        logger->sinks().push_back(sink);
        return sink;
    }

    TrackId video;
    MediaId movie, movie24, silent, still, sound;
    ClipId x, y;
};

}  // namespace

// ---- ripple insert --------------------------------------------------------

TEST(InsertionLength, ConvertsToTimelineTicksWithAFloorOfOne) {
    struct Case {
        RationalTime duration;
        std::int64_t ticks;
    };
    const std::vector<Case> cases = {
        {{48, {24, 1}}, 60}, {{2, {24, 1}}, 3}, {{1, {24, 1}}, 1}, {{1, {240, 1}}, 1},
        {{45, k30}, 45},     {{0, {24, 1}}, 1}, {{-5, k30}, 1},    {{48, {0, 1}}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(action::edit::insertion_length(c.duration, k30), c.ticks)
            << c.duration.debug_string();
    }
}

TEST_F(CompoundEdits, RippleInsertPushesLaterClipsByTheConvertedLength) {
    const models::Project before = engine.project();
    // 48 frames at 24/1 make 60 ticks at 30/1, inserted at X's start.
    auto out = engine.apply(action::RippleInsert{video, movie24, {{0, {24, 1}}, {48, {24, 1}}}, t(100)});
    const ClipId inserted = created(out);
    EXPECT_EQ(clip(inserted).timeline, r(100, 60));
    EXPECT_EQ(clip(x).timeline, r(160, 100));
    EXPECT_EQ(clip(y).timeline, r(260, 60));
    EXPECT_EQ(history().undo_len(), 1u);
    expect_undo_redo(before, engine.project());

    // After the last clip nothing moves.
    const models::Project before_tail = engine.project();
    const ClipId tail = created(engine.apply(action::RippleInsert{video, movie, r(0, 30), t(400)}));
    EXPECT_EQ(clip(tail).timeline, r(400, 30));
    EXPECT_EQ(clip(y).timeline, before_tail.clip(y)->timeline);
    expect_undo_redo(before_tail, engine.project());
}

TEST_F(CompoundEdits, RippleInsertFailuresPutThePushedClipsBack) {
    // Inside X: Y is pushed, the insertion overlaps X, Y moves back.
    expect_refused(action::RippleInsert{video, movie, r(0, 30), t(150)},
                   "clip overlaps an existing clip on " + video.to_string());
    expect_refused(action::RippleInsert{video, MediaId{999999}, r(0, 30), t(100)},
                   "unknown media: MediaId#999999");
    expect_refused(action::RippleInsert{video, movie, r(0, 0), t(100)},
                   "invalid time range (negative or zero duration where positive required)");
    expect_refused(action::RippleInsert{video, movie, r(2990, 30), t(100)},
                   "source range is outside the media bounds");
    expect_refused(action::RippleInsert{video, movie, r(0, 30), {100, {24, 1}}},
                   "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 24, "
                   "den: 1 }");
    expect_refused(action::RippleInsert{TrackId{999999}, movie, r(0, 30), t(100)},
                   "unknown track: TrackId#999999");
}

TEST_F(CompoundEdits, RippleInsertRollbackAfterAnInjectedFailure) {
    const models::Project before = engine.project();
    auto events = fail_at("ripple_insert.insert", std::nullopt);
    expect_refused(action::RippleInsert{video, movie, r(0, 30), t(100)},
                   "unsupported on this build: injected ripple_insert.insert");
    EXPECT_TRUE(events->events.empty());

    // The rollback fails too: the hole stays, the event says so and no
    // recorded entry is trusted any more.
    ASSERT_TRUE(engine.apply(action::RenameProject{"renamed"}));
    events = fail_at("ripple_insert.insert", "ripple_insert.rollback");
    auto out = engine.apply(action::RippleInsert{video, movie, r(0, 30), t(100)});
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().message(), "unsupported on this build: injected ripple_insert.insert");
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].level, spdlog::level::err);
    EXPECT_EQ(events->events[0].text,
              "ripple-insert rollback failed; hole left open track=" + video.to_string());
    EXPECT_EQ(clip(x).timeline, r(130, 100));
    EXPECT_EQ(history().undo_len(), 0u);
}

// ---- freeze frame ---------------------------------------------------------

TEST_F(CompoundEdits, FreezeFrameWorkedExamples) {
    struct Case {
        std::int64_t at;
        TimeRange x_after;                  // X, or its left part
        std::optional<TimeRange> right;     // the cut-off right part
        TimeRange freeze;
        std::int64_t shown;                 // the source tick held
    };
    const std::vector<Case> cases = {
        {130, r(100, 30), r(190, 70), r(130, 60), 530},
        {100, r(160, 100), std::nullopt, r(100, 60), 500},
        {200, r(100, 100), std::nullopt, r(200, 60), 599},
    };
    for (const auto& c : cases) {
        SetUp();
        const models::Project before = engine.project();
        const ClipId frozen = created(engine.apply(action::FreezeFrame{x, t(c.at), t(60)}));
        const models::Clip& f = clip(frozen);
        EXPECT_TRUE(f.freeze_frame);
        EXPECT_FALSE(f.link);
        EXPECT_EQ(f.timeline, c.freeze) << c.at;
        EXPECT_EQ(f.media_source()->source, (TimeRange{{c.shown, k30}, {1, k30}})) << c.at;
        EXPECT_EQ(clip(x).timeline, c.x_after) << c.at;
        EXPECT_EQ(clip(y).timeline, r(260, 60)) << c.at;
        const auto& clips = engine.project().timeline.track(video)->clips;
        EXPECT_EQ(clips.size(), c.right ? 4u : 3u);
        if (c.right) {
            bool found = false;
            for (const auto& [id, other] : clips) {
                found |= id != x && id != y && id != frozen && other.timeline == *c.right;
            }
            EXPECT_TRUE(found) << c.at;
        }
        EXPECT_EQ(history().undo_len(), 1u);
        expect_undo_redo(before, engine.project());
    }
}

TEST_F(CompoundEdits, FreezeFrameRefusals) {
    const models::Project base = engine.project();
    auto fresh = [&] { engine.replace_project(base); };
    auto p = [](const std::string& m) { return "invalid parameter: " + m; };

    expect_refused(action::FreezeFrame{x, {130, {24, 1}}, t(60)},
                   "rate mismatch: expected Rational { num: 30, den: 1 }, got Rational { num: 24, "
                   "den: 1 }");
    expect_refused(action::FreezeFrame{x, t(130), t(0)},
                   "invalid time range (negative or zero duration where positive required)");
    expect_refused(action::FreezeFrame{x, t(99), t(60)},
                   "invalid time range (negative or zero duration where positive required)");
    expect_refused(action::FreezeFrame{x, t(201), t(60)},
                   "invalid time range (negative or zero duration where positive required)");
    expect_refused(action::FreezeFrame{ClipId{999999}, t(130), t(60)}, "unknown clip: ClipId#999999");

    // Locked track.
    live().timeline.track(video)->locked = true;
    expect_refused(action::FreezeFrame{x, t(130), t(60)},
                   p("source video track " + video.to_string() + " is locked"));
    fresh();

    // A clip on an audio track.
    const TrackId audio = add_track(live(), TrackKind::Audio, "A");
    const ClipId on_audio = place(live(), audio, movie, r(0, 30), r(0, 30));
    expect_refused(action::FreezeFrame{on_audio, t(10), t(60)},
                   p("freeze frame requires a clip on a video track (clip " + on_audio.to_string() +
                     " is on " + audio.to_string() + ")"));
    fresh();

    // Media that is no video: a still, sound only.
    for (const MediaId m : {still, sound}) {
        fresh();
        std::get<models::clip_source::Media>(live().clip(x)->content).media = m;
        expect_refused(action::FreezeFrame{x, t(130), t(60)},
                       p("clip " + x.to_string() + " does not reference video media"));
    }
    fresh();

    // A freeze frame already.
    live().clip(x)->freeze_frame = true;
    expect_refused(action::FreezeFrame{x, t(130), t(60)},
                   p("clip " + x.to_string() + " is already a freeze frame"));
    fresh();

    // A generated clip (stored directly: the kind rule keeps them off video tracks).
    live().clip(x)->content = models::Generator{models::generator::Adjustment{}};
    expect_refused(action::FreezeFrame{x, t(130), t(60)}, p("freeze frame requires a media-backed clip"));
    fresh();

    // Animations at the clip's ends.
    live().clip(x)->animation_in = models::AnimationRef{"fade"};
    expect_refused(action::FreezeFrame{x, t(100), t(60)},
                   p("cannot freeze at a clip start with an active entrance/combo animation"));
    fresh();
    live().clip(x)->animation_combo = models::AnimationRef{"spin"};
    expect_refused(action::FreezeFrame{x, t(200), t(60)},
                   p("cannot freeze at a clip end with an active exit/combo animation"));
    fresh();

    // Linked to another clip.
    const TrackId video2 = add_track(live(), TrackKind::Video, "V2");
    const ClipId partner = place(live(), video2, movie, r(0, 30), r(0, 30));
    live().clip(x)->link = models::LinkId{777001};
    live().clip(partner)->link = models::LinkId{777001};
    expect_refused(action::FreezeFrame{x, t(130), t(60)},
                   p("clip " + x.to_string() + " is linked to " + partner.to_string() +
                     "; unlink the group before freezing a frame"));
    fresh();

    // A pushed clip linked to a clip that would stay.
    const TrackId video3 = add_track(live(), TrackKind::Video, "V3");
    const ClipId stays = place(live(), video3, movie, r(0, 30), r(0, 30));
    live().clip(y)->link = models::LinkId{777002};
    live().clip(stays)->link = models::LinkId{777002};
    expect_refused(action::FreezeFrame{x, t(130), t(60)},
                   p("freezing would desynchronize linked clip " + y.to_string() +
                     "; unlink the group first"));
}

TEST_F(CompoundEdits, FreezeFrameOfAClipWithAnUnpartneredLinkClearsItAndUndoRestoresIt) {
    live().clip(x)->link = models::LinkId{777003};
    const models::Project before = engine.project();
    const ClipId frozen = created(engine.apply(action::FreezeFrame{x, t(130), t(60)}));
    EXPECT_FALSE(clip(x).link);
    EXPECT_FALSE(clip(frozen).link);
    expect_undo_redo(before, engine.project());
}

TEST_F(CompoundEdits, FreezeFrameRollbackAfterAnInjectedFailureAtEveryStep) {
    live().clip(x)->link = models::LinkId{777004};  // so that the unlink step runs
    const models::Project before = engine.project();
    for (const char* step : {"freeze_frame.unlink", "freeze_frame.split", "freeze_frame.shift",
                             "freeze_frame.insert"}) {
        auto events = fail_at(step, std::nullopt);
        expect_refused(action::FreezeFrame{x, t(130), t(60)},
                       std::string("unsupported on this build: injected ") + step);
        EXPECT_TRUE(events->events.empty()) << step;
    }

    // The first rollback step fails: logged with both errors, the rest of the
    // rollback is skipped and the history is discarded.
    ASSERT_TRUE(engine.apply(action::RenameProject{"renamed"}));
    auto events = fail_at("freeze_frame.insert", "freeze_frame.rollback");
    auto out = engine.apply(action::FreezeFrame{x, t(130), t(60)});
    ASSERT_FALSE(out);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].level, spdlog::level::err);
    EXPECT_EQ(events->events[0].text,
              "freeze-frame rollback failed after unsupported on this build: injected "
              "freeze_frame.insert: unsupported on this build: injected freeze_frame.rollback");
    EXPECT_EQ(history().undo_len(), 0u);
}

// ---- extract audio --------------------------------------------------------

TEST_F(CompoundEdits, ExtractAudioCreatesA1AndUndoRemovesIt) {
    const models::Project before = engine.project();
    const ClipId audio = created(engine.apply(action::ExtractAudio{x, std::nullopt}));
    const auto track_id = engine.project().timeline.track_of_clip(audio);
    ASSERT_TRUE(track_id);
    const models::Track& track = *engine.project().timeline.track(*track_id);
    EXPECT_EQ(track.kind, TrackKind::Audio);
    EXPECT_EQ(track.name, "A1");
    EXPECT_FALSE(track.locked || track.muted || track.main);
    EXPECT_TRUE(track.enabled);
    EXPECT_TRUE(clip(x).link);
    EXPECT_EQ(clip(audio).link, clip(x).link);
    EXPECT_EQ(clip(audio).timeline, clip(x).timeline);
    EXPECT_EQ(clip(audio).audio_role, models::AudioRole::Extracted);
    EXPECT_FALSE(engine.project().timeline.clip_plays_own_audio(x));
    expect_undo_redo(before, engine.project());

    expect_refused(action::ExtractAudio{x, std::nullopt},
                   "invalid parameter: clip " + x.to_string() + " already has extracted audio");
}

TEST_F(CompoundEdits, ExtractAudioPicksTheFirstFreeUnlockedAudioTrackOrMakesA3) {
    const TrackId a1 = add_track(live(), TrackKind::Audio, "A1");
    const TrackId a2 = add_track(live(), TrackKind::Audio, "A2");
    live().timeline.track(a1)->locked = true;
    const ClipId blocker = place(live(), a2, movie, r(150, 10), r(0, 10));
    const ClipId audio = created(engine.apply(action::ExtractAudio{x, std::nullopt}));
    const TrackId target = *engine.project().timeline.track_of_clip(audio);
    EXPECT_NE(target, a1);
    EXPECT_NE(target, a2);
    EXPECT_EQ(engine.project().timeline.track(target)->name, "A3");
    EXPECT_EQ(engine.project().timeline.tracks.size(), 4u);

    // Y's range on A2 is free: A2 takes it and no track is made.
    (void)blocker;
    const ClipId y_audio = created(engine.apply(action::ExtractAudio{y, std::nullopt}));
    EXPECT_EQ(*engine.project().timeline.track_of_clip(y_audio), a2);
    EXPECT_EQ(engine.project().timeline.tracks.size(), 4u);
}

TEST_F(CompoundEdits, ExtractAudioRefusals) {
    const models::Project base = engine.project();
    auto fresh = [&] { engine.replace_project(base); };
    auto p = [](const std::string& m) { return "invalid parameter: " + m; };

    const TrackId a1 = add_track(live(), TrackKind::Audio, "A1");
    const TrackId video2 = add_track(live(), TrackKind::Video, "V2");
    expect_refused(action::ExtractAudio{x, video2},
                   "track " + video2.to_string() + " (Video) cannot hold this clip");
    live().timeline.track(a1)->locked = true;
    expect_refused(action::ExtractAudio{x, a1}, p("target audio track " + a1.to_string() + " is locked"));
    live().timeline.track(a1)->locked = false;
    place(live(), a1, movie, r(120, 10), r(0, 10));
    expect_refused(action::ExtractAudio{x, a1}, "clip overlaps an existing clip on " + a1.to_string());
    expect_refused(action::ExtractAudio{x, TrackId{999999}}, "unknown track: TrackId#999999");
    expect_refused(action::ExtractAudio{ClipId{999999}, std::nullopt}, "unknown clip: ClipId#999999");
    fresh();

    struct MediaCase {
        MediaId media;
        std::string message;
    };
    for (const MediaCase& c : {MediaCase{still, "does not reference video media"},
                               MediaCase{sound, "does not reference video media"},
                               MediaCase{silent, "has no audio stream to extract"}}) {
        fresh();
        std::get<models::clip_source::Media>(live().clip(x)->content).media = c.media;
        expect_refused(action::ExtractAudio{x, std::nullopt},
                       p("clip " + x.to_string() + " " + c.message));
    }
    fresh();

    live().timeline.track(video)->locked = true;
    expect_refused(action::ExtractAudio{x, std::nullopt},
                   p("source video track " + video.to_string() + " is locked"));
    fresh();

    const TrackId v2 = add_track(live(), TrackKind::Video, "V2");
    const ClipId partner = place(live(), v2, movie, r(0, 30), r(0, 30));
    live().clip(x)->link = models::LinkId{888001};
    live().clip(partner)->link = models::LinkId{888001};
    expect_refused(action::ExtractAudio{x, std::nullopt},
                   p("clip " + x.to_string() + " is linked to " + partner.to_string() +
                     "; unlink the group before extracting audio"));
    fresh();

    live().clip(x)->freeze_frame = true;
    expect_refused(action::ExtractAudio{x, std::nullopt}, p("freeze-frame clips are silent"));
}

TEST_F(CompoundEdits, ExtractAudioReplacesAnUnpartneredLinkAndUndoRestoresIt) {
    live().clip(x)->link = models::LinkId{888002};
    const models::Project before = engine.project();
    const ClipId audio = created(engine.apply(action::ExtractAudio{x, std::nullopt}));
    EXPECT_NE(clip(x).link, (std::optional<models::LinkId>{models::LinkId{888002}}));
    EXPECT_EQ(clip(x).link, clip(audio).link);
    expect_undo_redo(before, engine.project());
}

TEST_F(CompoundEdits, ExtractAudioRollbackAfterAnInjectedFailureAtEveryStep) {
    const models::Project before = engine.project();
    for (const char* step : {"extract_audio.track", "extract_audio.clip", "extract_audio.link"}) {
        auto events = fail_at(step, std::nullopt);
        expect_refused(action::ExtractAudio{x, std::nullopt},
                       std::string("unsupported on this build: injected ") + step);
        EXPECT_TRUE(events->events.empty()) << step;
    }

    ASSERT_TRUE(engine.apply(action::RenameProject{"renamed"}));
    auto events = fail_at("extract_audio.link", "extract_audio.rollback");
    auto out = engine.apply(action::ExtractAudio{x, std::nullopt});
    ASSERT_FALSE(out);
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].text,
              "extract-audio rollback failed after unsupported on this build: injected "
              "extract_audio.link: unsupported on this build: injected extract_audio.rollback");
    // The created track and the clip stay: the failed rollback left them.
    EXPECT_EQ(engine.project().timeline.tracks.size(), 2u);
    EXPECT_EQ(history().undo_len(), 0u);
}
