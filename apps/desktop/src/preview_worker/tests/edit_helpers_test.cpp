#include <gtest/gtest.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/ids.hpp"
#include "test_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::SteppedWorker;

namespace {

std::vector<std::string> names_in_order(const engine::Engine& e) {
    std::vector<std::string> out;
    for (auto id : e.project().timeline.order) out.push_back(e.project().timeline.track(id)->name);
    return out;
}

}  // namespace

TEST(EditHelpers, ParseIdTakesDigitsWithAnOptionalPlusAndNothingElse) {
    for (const char* bad : {"", "+", "-", "-3", " 5", "5 ", "1e3", "18446744073709551616", "0x10", "++5"}) {
        EXPECT_EQ(parse_id(bad), std::nullopt) << '"' << bad << '"';
    }
    struct Case {
        const char* text;
        std::uint64_t value;
    };
    for (const Case& c : {Case{"+5", 5}, Case{"00042", 42}, Case{"18446744073709551615", 18446744073709551615ULL},
                          Case{"0", 0}}) {
        EXPECT_EQ(parse_id(c.text), c.value) << c.text;
    }
}

TEST(EditHelpers, EnsureTrackNamesByKindAndPlacesByShownRow) {
    SteppedWorker w;
    auto& e = w.engine();
    auto v1 = edit_helpers::ensure_track(e, models::TrackKind::Video, 0);
    ASSERT_TRUE(v1) << v1.error();
    EXPECT_EQ(e.project().timeline.order, (std::vector<models::TrackId>{*v1}));
    EXPECT_TRUE(e.project().timeline.track(*v1)->main);

    ASSERT_TRUE(edit_helpers::ensure_track(e, models::TrackKind::Video, 0));
    ASSERT_TRUE(edit_helpers::ensure_track(e, models::TrackKind::Audio, 0));
    auto v3 = edit_helpers::ensure_track(e, models::TrackKind::Video, 1);
    ASSERT_TRUE(v3);
    EXPECT_EQ(e.project().timeline.track(*v3)->name, "V3");
    EXPECT_EQ(names_in_order(e), (std::vector<std::string>{"A1", "V1", "V3", "V2"}))
        << "shown at row 1, right after the track shown there (V2 is row 0)";

    auto adj = edit_helpers::ensure_track(e, models::TrackKind::Adjustment, 100);
    ASSERT_TRUE(adj);
    EXPECT_EQ(e.project().timeline.track(*adj)->name, "ADJ1");
    auto fx = edit_helpers::ensure_track(e, models::TrackKind::Effect, -4);
    ASSERT_TRUE(fx);
    EXPECT_EQ(e.project().timeline.order.back(), *fx) << "a negative row appends";
}

TEST(EditHelpers, RemoveEmptiedTrackKeepsPinnedMainAndNonEmptyTracks) {
    SteppedWorker w;
    auto& e = w.engine();
    auto main = *edit_helpers::ensure_track(e, models::TrackKind::Video, 0);
    auto plain = *edit_helpers::ensure_track(e, models::TrackKind::Video, 0);
    auto added = e.apply(engine::action::AddTrack{models::TrackKind::Video, "P", true, std::nullopt});
    ASSERT_TRUE(added);
    const auto pinned =
        std::get<models::project_change::CreatedTrack>(std::get<engine::outcome::Edited>(*added).change).track;
    auto busy = *edit_helpers::ensure_track(e, models::TrackKind::Text, 0);
    ASSERT_TRUE(edit_helpers::add_clip(e, busy, models::Generator(models::generator::Text{"Hi", {}}), 10, 0));

    for (models::TrackId id : {main, plain, pinned, busy, models::TrackId{9999}}) edit_helpers::remove_emptied_track(e, id);
    const auto& tl = e.project().timeline;
    EXPECT_NE(tl.track(main), nullptr);
    EXPECT_EQ(tl.track(plain), nullptr);
    EXPECT_NE(tl.track(pinned), nullptr);
    EXPECT_NE(tl.track(busy), nullptr);
}

TEST(EditHelpers, GeneratedClipsLastAtLeastOneTick) {
    for (std::int64_t duration : {0, -5, 1, 48}) {
        SteppedWorker w;
        auto& e = w.engine();
        auto track = *edit_helpers::ensure_track(e, models::TrackKind::Text, 0);
        auto clip = edit_helpers::add_clip(e, track, models::Generator(models::generator::Text{"Hi", {}}), duration, 7);
        ASSERT_TRUE(clip) << clip.error();
        const models::Clip* placed = e.project().timeline.track(track)->clip(*clip);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->timeline.duration.value, std::max<std::int64_t>(duration, 1));
        EXPECT_EQ(placed->timeline.start.value, 7);
    }
}

TEST(EditHelpers, AFailedSecondStepRollsTheWholeEditBack) {
    SteppedWorker w;
    auto& e = w.engine();
    ASSERT_TRUE(edit_helpers::ensure_track(e, models::TrackKind::Video, 0));
    const models::Project before = e.project();
    const auto undo_before = e.history().undo_len();

    e.begin_history_group();
    auto track = edit_helpers::ensure_track(e, models::TrackKind::Video, 0);
    ASSERT_TRUE(track);
    auto clip = edit_helpers::add_clip(
        e, *track, edit_helpers::MediaContent{models::MediaId{77}, {{0, {30, 1}}, {30, {30, 1}}}}, 0, 0);
    ASSERT_FALSE(clip);
    e.rollback_history_group();

    EXPECT_EQ(e.project(), before);
    EXPECT_EQ(e.history().undo_len(), undo_before);
}
