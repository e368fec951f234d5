#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers/session_import.hpp"
#include "session_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
namespace fs = std::filesystem;
using Intervals = std::vector<std::pair<std::int64_t, std::int64_t>>;

namespace {

// Frames at 24 per second, the untitled timeline's rate: n frames are n ticks.
engine::MediaProbe frames24(std::int64_t n) { return {24, 1, n, 1280, 720, false, false}; }

std::vector<std::pair<std::int64_t, std::int64_t>> clips_on(const engine::Engine& e, models::TrackId track) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto* c : e.project().timeline.track(track)->clips_sorted()) {
        out.emplace_back(c->timeline.start.value, c->timeline.start.value + c->timeline.duration.value);
    }
    return out;
}

models::MediaId import(SessionWorker& s, const fs::path& p) {
    auto r = s.w.engine().apply(engine::action::ImportMedia{p});
    if (!r) throw std::runtime_error(r.error().message());
    return std::get<engine::outcome::Imported>(*r).media;
}

void add(SessionWorker& s, models::TrackId track, models::MediaId media, std::int64_t start) {
    const auto* m = s.w.engine().project().find_media(media);
    auto r = s.w.engine().apply(engine::action::AddClip{track, media, import_drop::whole_source(*m),
                                                        core::RationalTime{start, {24, 1}}});
    if (!r) throw std::runtime_error(r.error().message());
}

}  // namespace

TEST(DropArithmetic, FirstFitPushesPastEveryClipItWouldOverlap) {
    struct Case {
        Intervals lane;
        std::int64_t tick;
        std::vector<std::int64_t> lengths;
        std::vector<std::int64_t> positions;
    };
    const Case cases[] = {
        {{{0, 5}, {6, 10}}, 3, {2}, {10}},
        {{{0, 5}, {8, 10}}, 3, {2}, {5}},
        {{}, 100, {30, 40, 50}, {100, 130, 170}},
        {{{10, 20}}, 0, {5, 5, 5}, {0, 5, 20}},
        {{}, -7, {0, 3}, {0, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(import_drop::first_fit_positions(c.lane, c.tick, c.lengths), c.positions) << c.tick;
    }
}

TEST(DropArithmetic, AMediaLengthIsConvertedExactlyAndIsNeverBelowOneTick) {
    struct Case {
        core::Rational media_rate;
        std::int64_t frames;
        core::Rational timeline;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {{30, 1}, 90, {24, 1}, 72},
        {{2, 1}, 3, {1, 1}, 2},  // 1.5 rounds away from zero
        {{4, 1}, 5, {1, 1}, 1},  // 1.25
        {{30000, 1001}, 30000, {24, 1}, 24024},
        {{0, 0}, 90, {24, 1}, 1},
        {{30, 1}, 90, {24, -1}, 1},
        {{1, 1}, 0, {24, 1}, 1},
        {{6, 3}, 4'000'000'000'000'000'000, {2, 1}, 4'000'000'000'000'000'000},  // past 64 bits on the way
    };
    for (const auto& c : cases) {
        models::MediaSource m;
        m.frame_rate = c.media_rate;
        m.duration = {c.frames, c.media_rate};
        EXPECT_EQ(import_drop::media_length_ticks(m, c.timeline), c.ticks) << c.frames;
    }
}

TEST(LibraryDrop, MediaGoesAfterTheClipsInTheWay) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    auto& e = s.w.engine();
    const auto lane = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    add(s, lane, import(s, prober.add(s.dir.path / "five.mp4", frames24(5))), 0);
    add(s, lane, import(s, prober.add(s.dir.path / "four.mp4", frames24(4))), 6);
    const auto two = import(s, prober.add(s.dir.path / "two.mp4", frames24(2)));

    s.w.send(command::DropMedia{std::to_string(two.value), std::to_string(lane.value), 0, 3, false});
    s.w.run();
    EXPECT_EQ(clips_on(e, lane), (Intervals{{0, 5}, {6, 10}, {10, 12}}));
    const auto line = logs.find("added clip from library drop");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("start_tick"), "10");
    EXPECT_EQ(line[0].fields.at("desired"), "3");
    EXPECT_EQ(s.got->projections.size(), 1u);
}

TEST(LibraryDrop, GeneratedContentWithItsEffectAndAnimations) {
    LogCapture logs;
    SessionWorker s;
    auto& e = s.w.engine();
    command::DropGenerated bad{models::generator::Text{"Title", {}}, "", 0, 0, 48, "no_such_effect", {}};
    s.w.send(bad);
    s.w.run();
    ASSERT_EQ(logs.events().empty(), false);
    bool failed = false;
    for (const auto& ev : logs.events()) failed |= ev.message.starts_with("effect drop failed adding effect: ");
    EXPECT_TRUE(failed);
    std::size_t clips = 0;
    for (const auto& [id, t] : e.project().timeline.tracks) clips += t.clips.size();
    EXPECT_EQ(clips, 0u) << "the clip went with the effect";
    EXPECT_EQ(e.history().undo_len(), 0u);

    command::DropGenerated good{models::generator::Text{"Title", {}}, "", 0, 0, 48, "vignette",
                                {{"in", "fade_in"}, {"sideways", "fade_in"}, {"out", "no_such_animation"}}};
    s.w.send(good);
    s.w.run();
    EXPECT_EQ(logs.find("preset animation skipped: unknown slot").size(), 1u);
    EXPECT_EQ(logs.find("preset animation skipped: unknown catalog id").size(), 1u);
    const auto added = logs.find("added generated clip from drop");
    ASSERT_EQ(added.size(), 1u);
    const models::Clip* clip = nullptr;
    for (const auto& [id, t] : e.project().timeline.tracks) {
        for (const auto& [cid, c] : t.clips) clip = &c;
    }
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->effects.size(), 1u);
    ASSERT_TRUE(clip->animation_in.has_value());
    EXPECT_EQ(clip->animation_in->id, "fade_in");
    EXPECT_FALSE(clip->animation_out.has_value());
    EXPECT_EQ(e.history().undo_len(), 1u) << "track, clip, effect and animation are one step";
}

TEST(LibraryDrop, RenamingToTheSameNameDoesNothing) {
    SessionWorker s;
    s.w.send(command::RenameProject{s.w.engine().project().name});
    s.w.run();
    EXPECT_TRUE(s.got->projections.empty());
    EXPECT_EQ(s.w.engine().history().undo_len(), 0u);
    s.w.send(command::RenameProject{"Trip"});
    s.w.run();
    EXPECT_EQ(s.w.engine().project().name, "Trip");
    EXPECT_EQ(s.got->projections.size(), 1u);
}

TEST(OsDrop, TheMagnetRipplesIntoTheMainLaneAtTheNearestJoin) {
    SessionWorker s;
    TableProber prober;
    auto& e = s.w.engine();
    const auto main = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    ASSERT_EQ(e.project().timeline.main_track(), main);
    const fs::path four = prober.add(s.dir.path / "four.mp4", frames24(4));

    // An empty main lane takes the drop at its start.
    s.w.send(command::DropOsFiles{{four}, 0, 50});
    s.w.run();
    EXPECT_EQ(clips_on(e, main), (Intervals{{0, 4}}));

    ASSERT_TRUE(e.undo());
    add(s, main, import(s, prober.add(s.dir.path / "ten.mp4", frames24(10))), 0);
    add(s, main, import(s, prober.add(s.dir.path / "four-b.mp4", frames24(4))), 10);
    const auto undo_len = e.history().undo_len();
    s.w.send(command::DropOsFiles{{four}, 0, 7});
    s.w.run();
    EXPECT_EQ(clips_on(e, main), (Intervals{{0, 10}, {10, 14}, {14, 18}}));
    EXPECT_EQ(e.history().undo_len(), undo_len + 1);
}

TEST(OsDrop, WithoutTheMagnetFilesFollowEachOtherOnTheRowsLane) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    auto& e = s.w.engine();
    const auto main = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    add(s, main, import(s, prober.add(s.dir.path / "busy.mp4", frames24(10))), 0);
    const auto lane = edit_helpers::ensure_track(e, models::TrackKind::Video, 0).value();
    const auto& order = e.project().timeline.order;
    const auto row = static_cast<std::int64_t>(order.size() - 1 -
                                               (std::find(order.begin(), order.end(), lane) - order.begin()));
    std::vector<fs::path> files;
    for (int n : {30, 40, 50}) files.push_back(prober.add(s.dir.path / (std::to_string(n) + ".mp4"), frames24(n)));
    s.w.send(command::SetMainTrackMagnet{false});
    s.w.send(command::DropOsFiles{files, row, 100});
    s.w.run();
    EXPECT_EQ(clips_on(e, lane), (Intervals{{100, 130}, {130, 170}, {170, 220}}));
    const auto line = logs.find("placed OS file drop on the timeline");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("placed"), "3");
    EXPECT_EQ(s.got->thumbnails.size(), 3u) << "every new item announced";

    // A locked lane is passed over: a new Video lane takes the next drop.
    ASSERT_TRUE(e.apply(engine::action::SetTrackLocked{lane, true}));
    const auto before = order.size();
    s.w.send(command::DropOsFiles{{files[0]}, row, 0});
    s.w.run();
    EXPECT_EQ(clips_on(e, lane).size(), 3u);
    EXPECT_EQ(e.project().timeline.order.size(), before + 1);
}

TEST(OsDrop, FilesThatCannotBeImportedAreSkippedAndAFifoDoesNotBlock) {
    LogCapture logs;
    SessionWorker s;
    TableProber prober;
    const fs::path fifo = s.dir.path / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(s.dir.path / "text.mp4") << "not media";
    const auto undo_len = s.w.engine().history().undo_len();
    s.w.send(command::DropOsFiles{{fifo, s.dir.path / "text.mp4"}, 0, 10});
    s.w.run();
    std::size_t skipped = 0;
    for (const auto& ev : logs.events()) skipped += ev.message.starts_with("drop import failed, file skipped: ") ? 1 : 0;
    EXPECT_EQ(skipped, 2u);
    const auto line = logs.find("placed OS file drop on the timeline");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].fields.at("placed"), "0");
    EXPECT_EQ(line[0].fields.at("files"), "2");
    EXPECT_EQ(s.w.engine().history().undo_len(), undo_len);
    EXPECT_EQ(s.got->projections.size(), 1u);

    // Still serving: an import with a reply answers.
    const fs::path clip = prober.add(s.dir.path / "ok.mp4", frames24(5));
    auto [reply, answer] = core::reply_channel<MediaOutcome>();
    s.w.send(command::ImportMediaWithReply{clip, std::move(reply), {}});
    s.w.run();
    auto got = answer.try_recv();
    ASSERT_TRUE(got && *got) << (got && !*got ? got->error() : "no reply");
    EXPECT_EQ((*got)->path, fs::canonical(clip));
    EXPECT_EQ(s.got->announced(), std::vector<std::uint64_t>{(*got)->media_id});
}

TEST(Import, ACancelledRequestImportsNothing) {
    SessionWorker s;
    TableProber prober;
    auto [reply, answer] = core::reply_channel<MediaOutcome>();
    ClaimFlag flag;
    ASSERT_TRUE(flag.cancel());
    s.w.send(command::ImportMediaWithReply{prober.add(s.dir.path / "a.mp4", frames24(5)), std::move(reply), flag});
    s.w.send(command::ImportMedia{s.dir.path / "missing.mp4"});
    s.w.run();
    EXPECT_TRUE(s.w.engine().project().media.empty());
    EXPECT_EQ(answer.try_recv().error(), core::RecvError::Disconnected);
}
