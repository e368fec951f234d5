#include <gtest/gtest.h>

#include "preview_worker/handlers/timeline_clipboard.hpp"
#include "timeline_fixture.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::TimelineFixture;

using Span = std::pair<std::int64_t, std::int64_t>;

namespace {

// The spans of a track's clips in start order.
std::vector<Span> spans(TimelineFixture& f, models::TrackId t) {
    std::vector<Span> out;
    for (const auto* c : f.p().timeline.track(t)->clips_sorted()) {
        out.emplace_back(c->timeline.start.value, c->timeline.start.value + c->timeline.duration.value);
    }
    return out;
}

}  // namespace

TEST(Clipboard, CopyOrdersByStartAndABadCopyKeepsTheOldContents) {
    TimelineFixture f;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    const auto late = f.clip(t, m, 100, 10), early = f.clip(t, m, 40, 10, 50);
    auto copied = clipboard::copy_clips(f.e(), {f.id(late), f.id(early)});
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->first, 40);
    ASSERT_EQ(copied->second.size(), 2U);
    EXPECT_EQ(copied->second[0].offset, 0);
    EXPECT_EQ(std::get<models::clip_source::Media>(copied->second[0].content).source.start.value, 50);
    EXPECT_EQ(copied->second[1].offset, 60);

    f.run(command::CopyClips{{f.id(early)}});
    ASSERT_TRUE(f.s.w.state().clipboard);
    LogCapture log;
    f.run(command::CopyClips{{"x", "987654321"}});
    EXPECT_TRUE(log.events().empty());
    ASSERT_TRUE(f.s.w.state().clipboard);
    EXPECT_EQ(f.s.w.state().clipboard->size(), 1U);
}

TEST(Clipboard, ABlockMovesRightAsAWholeAndLinkedCopiesLinkOnlyToEachOther) {
    TimelineFixture f;  // magnet on: two entries still paste as a block
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video), at = f.track(models::TrackKind::Audio);
    const auto v = f.clip(vt, m, 0, 10), a = f.clip(at, m, 20, 10, 20);
    f.link({v, a});
    f.run(command::CopyClips{{f.id(v), f.id(a)}});
    LogCapture log;
    f.run(command::Paste{5});
    EXPECT_EQ(spans(f, vt), (std::vector<Span>{{0, 10}, {10, 20}}));
    EXPECT_EQ(spans(f, at), (std::vector<Span>{{20, 30}, {30, 40}}));
    EXPECT_EQ(log.find("pasted clipboard block").size(), 1U);
    const auto* vc = f.p().timeline.track(vt)->clips_sorted()[1];
    const auto* ac = f.p().timeline.track(at)->clips_sorted()[1];
    ASSERT_TRUE(vc->link);
    EXPECT_EQ(vc->link, ac->link);
    EXPECT_NE(vc->link, f.p().clip(v)->link);
    EXPECT_EQ(f.p().clip(v)->link, f.p().clip(a)->link);
}

TEST(Clipboard, WithTheMagnetOneMainTrackClipRipplesToTheNearestStartOrTheEnd) {
    struct Case {
        std::int64_t tick;
        std::vector<Span> main;
    };
    // Main track: [0, 10), [10, 30); the copy is 10 long.
    for (const Case& k : {Case{12, {{0, 10}, {10, 20}, {20, 40}}}, Case{27, {{0, 10}, {10, 30}, {30, 40}}},
                          Case{-3, {{0, 10}, {10, 20}, {20, 40}}}}) {
        TimelineFixture f;
        const auto m = f.media();
        const auto t = f.track(models::TrackKind::Video);
        const auto a = f.clip(t, m, 0, 10);
        f.clip(t, m, 10, 20, 50);
        f.run(command::CopyClips{{f.id(a)}});
        f.run(command::Paste{k.tick});
        EXPECT_EQ(spans(f, t), k.main) << k.tick;
        EXPECT_EQ(f.published(), 1U);
    }
    // An emptied main track takes the copy at 0.
    TimelineFixture f;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    const auto a = f.clip(t, m, 30, 10);
    f.run(command::CopyClips{{f.id(a)}});
    f.run(command::DeleteClips{{f.id(a)}});
    LogCapture log;
    f.run(command::Paste{50});
    EXPECT_EQ(spans(f, t), (std::vector<Span>{{0, 10}}));
    ASSERT_EQ(log.find("ripple-pasted clip").size(), 1U);
    EXPECT_EQ(log.find("ripple-pasted clip")[0].fields.at("start_tick"), "0");
}

TEST(Clipboard, DuplicateTakesTheFirstGapLongEnoughAndAnEmptySelectionSaysSo) {
    TimelineFixture f;
    f.s.w.state().magnet = false;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    // A 10-long clip, a 5-long gap, a clip, then room.
    const auto a = f.clip(t, m, 0, 10);
    f.clip(t, m, 15, 10, 50);
    f.run(command::DuplicateClips{{f.id(a)}});
    EXPECT_EQ(spans(f, t), (std::vector<Span>{{0, 10}, {15, 25}, {25, 35}}));
    EXPECT_EQ(f.p().clip(a)->link, std::nullopt);

    LogCapture log;
    f.run(command::DuplicateClips{{}});
    EXPECT_EQ(log.find("duplicate ignored: no valid clips in selection").size(), 1U);
}

TEST(Clipboard, APasteFindsMediaByItsPathInAnotherProjectOrFailsAsAWhole) {
    TimelineFixture f;
    f.s.w.state().magnet = false;
    const auto m = f.media("/media/a.mp4");
    const auto t = f.track(models::TrackKind::Video);
    const auto a = f.clip(t, m, 0, 10), b = f.clip(t, m, 20, 10);
    f.run(command::CopyClips{{f.id(a), f.id(b)}});

    // Another project: the copied id now names another file, and the copied
    // file sits under another id.
    auto other = engine::new_project("other", 24, 1);
    ASSERT_TRUE(other);
    other->add_media(models::MediaSource{m, "/media/b.mp4", 1920, 1080, {24, 1}, {1000, {24, 1}}, true, false});
    const auto moved_id = *models::MediaId::next();
    other->add_media(models::MediaSource{moved_id, "/media/a.mp4", 1920, 1080, {24, 1}, {1000, {24, 1}}, true, false});
    f.e().replace_project(*other);
    f.run(command::Paste{0});
    std::vector<models::MediaId> placed;
    for (auto id : f.p().timeline.order) {
        for (const auto* c : f.p().timeline.track(id)->clips_sorted()) {
            placed.push_back(std::get<models::clip_source::Media>(c->content).media);
        }
    }
    EXPECT_EQ(placed, (std::vector<models::MediaId>{moved_id, moved_id}));

    // A project without the file: nothing is placed, and the UI hears of it.
    auto bare = engine::new_project("bare", 24, 1);
    ASSERT_TRUE(bare);
    bare->add_media(models::MediaSource{m, "/media/b.mp4", 1920, 1080, {24, 1}, {1000, {24, 1}}, true, false});
    f.e().replace_project(*bare);
    const models::Project before = f.p();
    const auto published = f.published();
    LogCapture log;
    f.run(command::Paste{0});
    EXPECT_EQ(log.find("paste failed: media of a copied clip is not in this project: /media/a.mp4").size(), 1U);
    EXPECT_EQ(f.p(), before);
    EXPECT_EQ(f.published(), published + 1);
}
