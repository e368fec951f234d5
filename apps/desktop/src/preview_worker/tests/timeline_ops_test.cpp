#include <gtest/gtest.h>

#include "preview_worker/handlers/timeline_ops.hpp"
#include "timeline_fixture.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::TimelineFixture;

using Span = std::pair<std::int64_t, std::int64_t>;

TEST(TimelineMove, InsertMoveWithinATrackMeasuresTheStartOnTheTimelineBeforeTheEdit) {
    struct Case {
        std::int64_t start;
        Span a, b, c;
    };
    for (const Case& k : {Case{2, {2, 4}, {0, 2}, {4, 6}}, Case{4, {4, 6}, {0, 2}, {2, 4}}}) {
        TimelineFixture f;
        f.s.w.state().magnet = false;
        const auto m = f.media();
        const auto t = f.track(models::TrackKind::Video);
        const auto a = f.clip(t, m, 0, 2), b = f.clip(t, m, 2, 2), c = f.clip(t, m, 4, 2);
        const auto undo_before = f.e().history().undo_len();
        f.run(command::MoveClip{f.id(a), f.id(t), 0, k.start, true});
        EXPECT_EQ(f.span(a), k.a) << k.start;
        EXPECT_EQ(f.span(b), k.b) << k.start;
        EXPECT_EQ(f.span(c), k.c) << k.start;
        EXPECT_EQ(f.e().history().undo_len(), undo_before + 1);

        const models::Project before = f.p();
        LogCapture log;
        f.run(command::MoveClip{f.id(a), "", 0, 0, true});
        EXPECT_EQ(log.find("insert-move ignored: unparsable track id").size(), 1U);
        EXPECT_EQ(f.p(), before);
    }
}

TEST(TimelineTrim, RippleTrimOnTheMainLaneCarriesTheFollowingClip) {
    // X [10, 20) then Y [20, 25) on the main track, magnet on.
    struct Case {
        const char* edge;
        std::int64_t start, duration;
        Span x, y;
    };
    for (const Case& k : {Case{"left in", 13, 7, {10, 17}, {17, 22}}, Case{"left out", 7, 13, {10, 23}, {23, 28}},
                          Case{"right in", 10, 7, {10, 17}, {17, 22}}, Case{"right out", 10, 13, {10, 23}, {23, 28}}}) {
        TimelineFixture f;
        const auto m = f.media();
        const auto t = f.track(models::TrackKind::Video);
        ASSERT_EQ(f.p().timeline.main_track(), t);
        const auto x = f.clip(t, m, 10, 10, 100), y = f.clip(t, m, 20, 5, 200);
        LogCapture log;
        f.run(command::TrimClip{f.id(x), k.start, k.duration});
        EXPECT_EQ(f.span(x), k.x) << k.edge;
        EXPECT_EQ(f.span(y), k.y) << k.edge;
        ASSERT_EQ(log.find("trimmed clip").size(), 1U) << k.edge;
        EXPECT_EQ(log.find("trimmed clip")[0].fields.at("ripple"), "true");
    }
}

TEST(TimelineTrim, LinkedPartnersFollowAndARefusalNamesTheFailingClip) {
    TimelineFixture f;
    f.s.w.state().magnet = false;
    const auto m = f.media();
    const auto vt = f.track(models::TrackKind::Video);
    const auto at = f.track(models::TrackKind::Audio);
    const auto v = f.clip(vt, m, 10, 20, 100), a = f.clip(at, m, 10, 20, 100);
    f.link({v, a});
    f.run(command::TrimClip{f.id(v), 12, 10});
    EXPECT_EQ(f.span(v), (Span{12, 22}));
    EXPECT_EQ(f.span(a), (Span{12, 22}));

    // A blocker right after the audio clip: growing it overlaps.
    f.clip(at, m, 22, 5, 500);
    const models::Project before = f.p();
    LogCapture log;
    f.run(command::TrimClip{f.id(v), 12, 14});
    EXPECT_EQ(f.p(), before);
    bool named = false;
    for (const auto& ev : log.events()) {
        named |= ev.message.starts_with("trim clip failed: clip " + a.to_string() + ": ");
    }
    EXPECT_TRUE(named);
}

TEST(TimelineMove, APlainMoveToANewTrackRemovesTheEmptiedSourceInTheSameStep) {
    TimelineFixture f;
    const auto m = f.media();
    const auto main = f.track(models::TrackKind::Video);
    const auto side = f.track(models::TrackKind::Video);
    const auto kept = f.clip(main, m, 0, 10);
    const auto moved = f.clip(side, m, 0, 10, 50);
    (void)kept;
    const auto tracks_before = f.p().timeline.order.size();
    const auto undo_before = f.e().history().undo_len();
    LogCapture log;
    f.run(command::MoveClip{f.id(moved), "", 0, -4, false});
    const auto now = f.p().timeline.track_of_clip(moved);
    ASSERT_TRUE(now);
    EXPECT_NE(*now, side);
    EXPECT_NE(*now, main);
    EXPECT_EQ(f.p().timeline.track(side), nullptr);
    EXPECT_EQ(f.p().timeline.order.size(), tracks_before);
    EXPECT_EQ(f.span(moved), (Span{0, 10}));
    ASSERT_EQ(log.find("moved clip").size(), 1U);
    EXPECT_EQ(log.find("moved clip")[0].fields.at("start_tick"), "-4");
    EXPECT_EQ(f.e().history().undo_len(), undo_before + 1);

    f.run(command::Undo{});
    EXPECT_EQ(f.p().timeline.track_of_clip(moved), side);
}

TEST(TimelineMove, LeavingTheMainLaneClosesItsGapOnlyWithTheMagnet) {
    for (bool magnet : {true, false}) {
        TimelineFixture f;
        f.s.w.state().magnet = magnet;
        const auto m = f.media();
        const auto main = f.track(models::TrackKind::Video);
        const auto other = f.track(models::TrackKind::Video);
        const auto a = f.clip(main, m, 0, 10), b = f.clip(main, m, 10, 10, 20);
        f.run(command::MoveClip{f.id(a), f.id(other), 0, 30, false});
        EXPECT_EQ(f.span(a), (Span{30, 40}));
        EXPECT_EQ(f.span(b), (magnet ? Span{0, 10} : Span{10, 20}));
    }
}

TEST(GeneratedContent, GeometryStoresClampedConstantsAndRefusesEverythingElseSilently) {
    TimelineFixture f;
    const auto vt = f.track(models::TrackKind::Sticker);
    models::generator::Shape shape;
    shape.width = models::Param<float>::keyframed({{0, 100.0F, {}, {}}, {10, 200.0F, {}, {}}});
    auto made = edit_helpers::add_clip(f.e(), vt, models::Generator(shape), 24, 0);
    ASSERT_TRUE(made) << made.error();
    const auto tt = f.track(models::TrackKind::Text);
    const auto text = f.text(tt, 0, 24);

    const models::Project before = f.p();
    for (auto c : {command::SetGeneratorGeometry{f.id(text), 10, 10}, command::SetGeneratorGeometry{"x", 10, 10},
                   command::SetGeneratorGeometry{f.id(*made), std::nanf(""), 10}}) {
        LogCapture log;
        f.run(c);
        EXPECT_EQ(log.events().size(), 0U) << c.clip_id;
        EXPECT_EQ(f.p(), before);
    }
    EXPECT_EQ(f.published(), 0U);

    f.run(command::SetGeneratorGeometry{f.id(*made), 0.5F, 300.0F});
    const auto* g = f.p().clip(*made)->generator()->get<models::generator::Shape>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, models::Param<float>{1.0F});
    EXPECT_EQ(g->height, models::Param<float>{300.0F});
    EXPECT_EQ(f.published(), 1U);
}

TEST(GeneratedContent, SetGeneratorClearsTheOverrideEvenForAnUnparsableId) {
    TimelineFixture f;
    const auto tt = f.track(models::TrackKind::Text);
    const auto text = f.text(tt, 0, 24);
    f.e().set_generator_override(engine::GeneratorOverride{text, models::Generator(models::generator::Text{"Live", {}})});
    LogCapture log;
    f.run(command::SetGenerator{"nope", models::Generator(models::generator::Text{"New", {}})});
    EXPECT_FALSE(f.e().generator_override());
    EXPECT_EQ(log.find("set-generator ignored: unparsable clip id").size(), 1U);
    EXPECT_EQ(f.published(), 0U);
}

TEST(TrackFlags, SettingAFlagToItsOwnValueStillCountsAndAMissingTrackDoesNot) {
    TimelineFixture f;
    const auto t = f.track(models::TrackKind::Audio);
    LogCapture log;
    f.run(command::SetTrackFlag{f.id(t), 0, true});
    f.run(command::SetTrackFlag{f.id(t), 1, true});
    EXPECT_EQ(log.find("set track flag").size(), 2U);
    EXPECT_TRUE(f.p().timeline.track(t)->muted);
    EXPECT_EQ(f.published(), 2U);

    f.run(command::SetTrackFlag{"987654", 2, true});
    bool failed = false;
    for (const auto& ev : log.events()) failed |= ev.message.starts_with("set track flag failed: ");
    EXPECT_TRUE(failed);
    EXPECT_EQ(f.published(), 2U);
}
