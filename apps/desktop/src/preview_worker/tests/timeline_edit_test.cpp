#include <gtest/gtest.h>

#include "timeline_fixture.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::TimelineFixture;

using Span = std::pair<std::int64_t, std::int64_t>;

namespace {

bool logged_prefix(const LogCapture& log, const std::string& prefix) {
    for (const auto& ev : log.events()) {
        if (ev.message.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace

TEST(SplitClip, LinkageSplitsTheGroupAndLinksTheTailsApartFromTheHeads) {
    TimelineFixture f;
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video), at = f.track(models::TrackKind::Audio);
    const auto v = f.clip(vt, m, 0, 48), a = f.clip(at, m, 0, 48);
    f.link({v, a});
    LogCapture log;
    f.run(command::SplitClip{f.id(v), 20});
    const auto lines = log.find("split clip");
    ASSERT_EQ(lines.size(), 1U);
    std::vector<models::ClipId> tails;
    for (auto id : {vt, at}) {
        for (const auto* c : f.p().timeline.track(id)->clips_sorted()) {
            if (c->timeline.start.value == 20) tails.push_back(c->id);
        }
    }
    ASSERT_EQ(tails.size(), 2U);
    for (auto t : tails) EXPECT_NE(lines[0].fields.at("tails").find(t.debug_string()), std::string::npos);
    EXPECT_EQ(f.p().clip(tails[0])->link, f.p().clip(tails[1])->link);
    EXPECT_EQ(f.p().clip(v)->link, f.p().clip(a)->link);
    EXPECT_NE(f.p().clip(v)->link, f.p().clip(tails[0])->link);
    EXPECT_EQ(f.span(v), (Span{0, 20}));
    EXPECT_EQ(f.published(), 1U);
}

TEST(SplitClip, WithoutLinkageTheEngineJudgesTheTickAndNothingIsPublished) {
    TimelineFixture f;
    f.s.w.state().linkage = false;
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video);
    const auto v = f.clip(vt, m, 10, 48);
    const models::Project before = f.p();
    LogCapture log;
    f.run(command::SplitClip{f.id(v), 10});
    const auto lines =
        log.find("split clip failed: invalid time range (negative or zero duration where positive required)");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].fields.at("member"), v.to_string());
    EXPECT_EQ(f.p(), before);
    EXPECT_EQ(f.published(), 0U);
}

TEST(DeleteClips, OneBadIdDeletesNothingAndTheMagnetClosesOnlyMainTrackGaps) {
    TimelineFixture f;
    const auto m = f.media();
    const auto main = f.track(models::TrackKind::Video), other = f.track(models::TrackKind::Video);
    const auto a = f.clip(main, m, 0, 10), b = f.clip(main, m, 10, 10, 20);
    const auto c = f.clip(other, m, 0, 10), d = f.clip(other, m, 10, 10, 20);
    const models::Project before = f.p();
    LogCapture log;
    f.run(command::DeleteClips{{f.id(a), "x7", f.id(c)}});
    EXPECT_EQ(log.find("delete ignored: unparsable clip id").size(), 1U);
    EXPECT_EQ(f.p(), before);
    EXPECT_EQ(f.published(), 0U);

    f.run(command::DeleteClips{{f.id(a), f.id(c)}});
    EXPECT_EQ(f.span(b), (Span{0, 10}));
    EXPECT_EQ(f.span(d), (Span{10, 20}));
    ASSERT_EQ(log.find("removed clips").size(), 1U);
    EXPECT_EQ(log.find("removed clips")[0].fields.at("count"), "2");
}

TEST(DeleteClips, RippleDeletingTwoClipsPullsLaterOnesBackByBoth) {
    TimelineFixture f;
    f.s.w.state().magnet = false;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    const auto a = f.clip(t, m, 0, 10), b = f.clip(t, m, 10, 5, 20), c = f.clip(t, m, 20, 10, 40),
               d = f.clip(t, m, 40, 10, 60);
    (void)b;
    const auto undo_before = f.e().history().undo_len();
    f.run(command::RippleDeleteClips{{f.id(a), f.id(c)}});
    EXPECT_EQ(f.span(b), (Span{0, 5}));
    EXPECT_EQ(f.span(d), (Span{20, 30}));
    EXPECT_EQ(f.e().history().undo_len(), undo_before + 1);
}

TEST(GroupMove, TwoClipsSwapPlacesThroughTheParking) {
    TimelineFixture f;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    const auto a = f.clip(t, m, 0, 10), b = f.clip(t, m, 10, 10, 20);
    LogCapture log;
    f.run(command::MoveClipGroup{{{f.id(a), f.id(t), 10}, {f.id(b), f.id(t), 0}}});
    EXPECT_EQ(f.span(a), (Span{10, 20}));
    EXPECT_EQ(f.span(b), (Span{0, 10}));
    EXPECT_EQ(log.find("moved clip group").size(), 1U);

    const models::Project before = f.p();
    f.run(command::MoveClipGroup{{{f.id(a), f.id(t), 30}, {"424242", f.id(t), 0}}});
    EXPECT_EQ(log.find("group move ignored: clip not on the timeline").size(), 1U);
    EXPECT_EQ(f.p(), before);
}

TEST(Magnet, SwitchingItOnPacksTheMainTrackInOneUndoStep) {
    TimelineFixture f;
    f.s.w.state().magnet = false;
    const auto m = f.media();
    const auto t = f.track(models::TrackKind::Video);
    const auto a = f.clip(t, m, 10, 10), b = f.clip(t, m, 30, 20, 20), c = f.clip(t, m, 50, 10, 50);
    const auto undo_before = f.e().history().undo_len();
    f.run(command::SetMainTrackMagnet{true});
    EXPECT_EQ(f.span(a), (Span{0, 10}));
    EXPECT_EQ(f.span(b), (Span{10, 30}));
    EXPECT_EQ(f.span(c), (Span{30, 40}));
    EXPECT_EQ(f.e().history().undo_len(), undo_before + 1);
    EXPECT_EQ(f.published(), 1U);

    f.run(command::SetMainTrackMagnet{true});
    EXPECT_EQ(f.span(c), (Span{30, 40}));
    EXPECT_EQ(f.published(), 2U) << "packing again moves nothing and still publishes";
}

TEST(History, AnEmptyUndoStillPublishes) {
    TimelineFixture f;
    LogCapture log;
    f.run(command::Undo{});
    const auto lines = log.find("history step");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].fields.at("stepped"), "false");
    EXPECT_EQ(lines[0].fields.at("redo"), "false");
    EXPECT_EQ(f.published(), 1U);
}

TEST(ExtractAudio, ARefusalIsAnInfoLineAndPublishesNothing) {
    TimelineFixture f;
    const auto tt = f.track(models::TrackKind::Text);
    const auto text = f.text(tt, 0, 24);
    LogCapture log;
    f.run(command::ExtractAudio{f.id(text)});
    bool found = false;
    for (const auto& ev : log.events()) {
        if (ev.message.starts_with("extract audio ignored: ")) {
            found = true;
            EXPECT_EQ(ev.level, spdlog::level::info);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(f.published(), 0U);
}

TEST(Unlink, OneMemberDissolvesItsWholeGroup) {
    TimelineFixture f;
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video), at = f.track(models::TrackKind::Audio);
    const auto a = f.clip(vt, m, 0, 10), b = f.clip(at, m, 0, 10), c = f.clip(at, m, 20, 10);
    const auto lone = f.clip(vt, m, 40, 10);
    f.link({a, b, c});
    LogCapture log;
    f.run(command::UnlinkClips{{f.id(lone)}});
    EXPECT_EQ(log.find("unlink ignored: selection has no linked clips").size(), 1U);

    f.run(command::UnlinkClips{{f.id(b)}});
    const auto la = f.p().clip(a)->link, lb = f.p().clip(b)->link, lc = f.p().clip(c)->link;
    EXPECT_NE(la, lb);
    EXPECT_NE(lb, lc);
    EXPECT_NE(la, lc);
    ASSERT_EQ(log.find("unlinked clip groups").size(), 1U);
    EXPECT_EQ(log.find("unlinked clip groups")[0].fields.at("members"), "3");
}

TEST(Reverse, FlipsDirectionKeepsSpeedAndRefusesGeneratedClips) {
    TimelineFixture f;
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video);
    const auto v = f.clip(vt, m, 0, 10);
    f.run(command::SetClipSpeed{f.id(v), 3, 2, false});
    f.run(command::ReverseClip{f.id(v)});
    EXPECT_TRUE(f.p().clip(v)->reversed);
    EXPECT_EQ(f.p().clip(v)->speed, (core::Rational{3, 2}));
    f.run(command::ReverseClip{f.id(v)});
    EXPECT_FALSE(f.p().clip(v)->reversed);

    const auto tt = f.track(models::TrackKind::Text);
    const auto text = f.text(tt, 0, 24);
    LogCapture log;
    f.run(command::ReverseClip{f.id(text)});
    EXPECT_EQ(log.find("reverse ignored: generated clip").size(), 1U);
}
