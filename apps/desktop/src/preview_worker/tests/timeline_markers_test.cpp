#include <gtest/gtest.h>

#include "timeline_fixture.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::TimelineFixture;

TEST(Markers, ColoursMatchExactlyCycleByDefaultAndNegativeTicksClamp) {
    TimelineFixture f;
    LogCapture log;
    for (int i = 0; i < 9; ++i) f.run(command::AddMarker{"m", 10 * i, ""});
    f.run(command::AddMarker{"R", 5, "Red"});
    f.run(command::AddMarker{"r", 6, "red"});
    f.run(command::AddMarker{"neg", -5, "blue"});
    std::vector<models::Marker> markers = f.p().timeline.markers;
    ASSERT_EQ(markers.size(), 12U);
    auto named = [&](std::string_view n, std::int64_t tick) {
        for (const auto& mk : markers) {
            if (mk.name == n && mk.tick.value == tick) return mk;
        }
        ADD_FAILURE() << n << " at " << tick;
        return models::Marker{};
    };
    EXPECT_EQ(named("m", 0).color, models::MarkerColor::Teal);
    EXPECT_EQ(named("m", 10).color, models::MarkerColor::Blue);
    EXPECT_EQ(named("m", 80).color, models::MarkerColor::Teal) << "the ninth starts the cycle again";
    EXPECT_EQ(named("R", 5).color, models::MarkerColor::Blue) << "\"Red\" names no colour: the tenth of the cycle";
    EXPECT_EQ(named("r", 6).color, models::MarkerColor::Red);
    EXPECT_EQ(named("neg", 0).color, models::MarkerColor::Blue);
    const auto added = log.find("added timeline marker");
    ASSERT_EQ(added.size(), 12U);
    EXPECT_EQ(added.back().fields.at("at_tick"), "-5");
    EXPECT_EQ(f.published(), 12U);

    // An unknown colour keeps the marker's own.
    const auto red = named("r", 6);
    f.run(command::SetMarker{std::to_string(red.id.value), "renamed", "", 30});
    const models::Marker* changed = f.p().timeline.marker(red.id);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->color, models::MarkerColor::Red);
    EXPECT_EQ(changed->name, "renamed");
    EXPECT_EQ(changed->tick.value, 30);

    f.run(command::RemoveMarker{"987654321"});
    bool failed = false;
    for (const auto& ev : log.events()) failed |= ev.message.starts_with("remove marker failed: ");
    EXPECT_TRUE(failed);
    EXPECT_EQ(f.published(), 13U);
}

TEST(Tracks, NamesAreTrimmedBlankNamesIgnoredAndTheMainTrackStays) {
    TimelineFixture f;
    const auto main = f.track(models::TrackKind::Video);
    const auto music = f.track(models::TrackKind::Audio);
    LogCapture log;
    f.run(command::SetTrackName{f.id(music), "   "});
    EXPECT_TRUE(log.events().empty());
    EXPECT_EQ(f.published(), 0U);
    f.run(command::SetTrackName{f.id(music), " Music "});
    EXPECT_EQ(f.p().timeline.track(music)->name, "Music");

    f.run(command::RemoveTrack{f.id(main)});
    const auto refused = log.find("remove-track ignored: main track is permanent");
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused[0].level, spdlog::level::info);
    EXPECT_NE(f.p().timeline.track(main), nullptr);

    f.run(command::RemoveTrack{f.id(music)});
    EXPECT_EQ(f.p().timeline.track(music), nullptr);
    f.run(command::MoveTrack{"", 0});
    EXPECT_EQ(log.find("move-track ignored: unparsable track id").size(), 1U);
}
