#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ui_contract/shared_globals.hpp"

namespace ui = tarvine::desktop::ui_contract;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A block of globals whose application side is a set of recording handlers:
// the extent, the selected clip's record, the unlink and selection answers
// are whatever the test puts here, and every command lands in `calls`.
class Actions : public ::testing::Test {
protected:
    Actions() {
        g.query().on_timeline_extent([this](const ui::ProjectView&) { return ui::TimelineExtent{extent, 30, 1}; });
        g.playback().on_audio_play([this](int tick, int num, int den) {
            record(QStringLiteral("audio_play %1 %2/%3").arg(tick).arg(num).arg(den));
        });
        g.playback().on_audio_pause([this] { record("audio_pause"); });
        g.library().on_inspector_clip([this](const ui::ProjectView&, const QString& track, const QString& clip) {
            record(QStringLiteral("inspector_clip %1 %2").arg(track, clip));
            return clip_info;
        });
        g.track_query().on_can_unlink([this](const ui::ProjectView&, const QStringList&) { return unlinkable; });
        g.track_query().on_resolve_selection(
            [this](const ui::ProjectView&, const QStringList& ids, const QString& clip) {
                record(QStringLiteral("resolve_selection %1 %2").arg(ids.join(','), clip));
                return resolved;
            });
        ui::TimelineGlobal& t = g.timeline();
        t.on_split_clip([this](const QString& id, int tick) { record(QStringLiteral("split_clip %1 %2").arg(id).arg(tick)); });
        t.on_copy_clips([this](const QStringList& ids) { record("copy_clips " + ids.join(',')); });
        t.on_delete_clips([this](const QStringList& ids) { record("delete_clips " + ids.join(',')); });
        t.on_duplicate_clips([this](const QStringList& ids) { record("duplicate_clips " + ids.join(',')); });
        t.on_unlink_clips([this](const QStringList& ids) { record("unlink_clips " + ids.join(',')); });
        t.on_extract_audio([this](const QString& id) { record("extract_audio " + id); });
        t.on_paste_clips([this](int tick) { record(QStringLiteral("paste_clips %1").arg(tick)); });
        t.on_undo([this] { record("undo"); });
        t.on_redo([this] { record("redo"); });
        g.view_state().on_add_marker([this](const QString& id, int tick, const QString& text) {
            record(QStringLiteral("add_marker '%1' %2 '%3'").arg(id).arg(tick).arg(text));
        });
        g.view_state().on_update_marker([this](const QString& id, int tick, const QString& first, const QString& second) {
            record(QStringLiteral("update_marker %1 %2 %3 %4").arg(id).arg(tick).arg(first, second));
        });
    }

    void record(const QString& call) { calls.push_back(call); }
    [[nodiscard]] int count(const QString& prefix) const {
        int n = 0;
        for (const QString& c : calls) n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void select(const QString& track, const QString& clip, const QStringList& ids) {
        g.view_state().set_selection(ui::SelectionState{clip, track, ids});
    }

    ui::SharedGlobals g;
    ui::ActionsGlobal& a = g.actions();
    ui::ViewStateGlobal& v = g.view_state();
    ui::TimelineScrollGlobal& scroll = g.timeline_scroll();
    int extent = 300;
    ui::InspectorClip clip_info;
    bool unlinkable = false;
    ui::SelectionState resolved;
    std::vector<QString> calls;
};

// ---- zoom -------------------------------------------------------------------

TEST_F(Actions, ZoomStepsAreEvenOnALogScaleAndStopAtTheLimits) {
    const double in_steps[] = {5.12, 8.74, 14.92, 25.47};
    for (double want : in_steps) {
        a.zoom_in();
        EXPECT_NEAR(v.zoom(), want, 0.01);
    }
    a.zoom_in();
    EXPECT_EQ(v.zoom(), 40.0);
    a.zoom_in();
    EXPECT_EQ(v.zoom(), 40.0);

    for (int i = 0; i < 20; ++i) a.zoom_out();
    EXPECT_EQ(v.zoom(), 0.05);
    a.zoom_in();
    EXPECT_GT(v.zoom(), 0.05) << "the bottom of the scale is not a trap";
}

TEST_F(Actions, ZoomKeepsTheAnchorOnScreenAndNeverScrollsPastTheStart) {
    struct Case {
        const char* name;
        int playhead;
        double scroll_x;
        double width;
        double to;
        double want_zoom;
        double want_scroll;
    };
    const Case cases[] = {
        // Visible playhead at x 100: it stays at x 100.
        {"playhead visible", 100, -200, 1000, 6.0, 6.0, 100 - 600},
        // Keeping the playhead at x 200 would need a scroll of +100.
        {"would scroll past start", 100, -100, 1000, 1.0, 1.0, 0},
        // Playhead at x 3000 in a 600-px view: tick 100 at the middle stays.
        {"playhead off screen", 1000, 0, 600, 6.0, 6.0, -300},
        {"left of the view", 10, -300, 600, 6.0, 6.0, 300 - 200 * 6.0},
        {"above the largest", 100, -200, 1000, 90.0, 40.0, 100 - 4000},
        {"not a number", 100, -200, 1000, std::nan(""), 40.0, 100 - 4000},
        {"below the smallest", 100, -200, 1000, 0.001, 0.05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.set_zoom(3.0);
        v.set_playhead_frame(c.playhead);
        scroll.set_scroll_x(c.scroll_x);
        scroll.set_viewport_width(c.width);
        a.set_zoom(c.to);
        EXPECT_DOUBLE_EQ(v.zoom(), c.want_zoom);
        EXPECT_DOUBLE_EQ(scroll.scroll_x(), c.want_scroll);
        EXPECT_DOUBLE_EQ(a.pending_scroll_x(), c.want_scroll);
    }
}

TEST_F(Actions, ZoomToFitFillsTheViewportWithAMargin) {
    struct Case {
        int extent;
        double width;
        double want;
    };
    const Case cases[] = {
        {0, 1050, 3.0},           // empty timeline
        {1000, 0, 3.0},           // not laid out yet
        {1000, 1050, 1.0},        // 5 % margin after the last clip
        {1, 1050, 40.0},          // one frame: the largest zoom
        {kIntMax, 1050, 0.05},    // far too long: the smallest zoom
        {-5, 1050, 3.0},          // a broken answer counts as empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        extent = c.extent;
        scroll.set_viewport_width(c.width);
        scroll.set_scroll_x(-77);
        v.set_zoom(12.0);
        a.zoom_to_fit();
        EXPECT_DOUBLE_EQ(v.zoom(), c.want);
        EXPECT_EQ(scroll.scroll_x(), 0.0);
    }
}

// ---- transport --------------------------------------------------------------

TEST_F(Actions, PlayRestartsFromTheStartWhenAtTheEnd) {
    double now = 1234.0;
    a.set_clock([&now] { return now; });
    v.set_speed_num(-4);
    v.set_playhead_frame(300);
    a.play();
    EXPECT_TRUE(v.playing());
    EXPECT_EQ(v.playhead_frame(), 0);
    EXPECT_EQ(v.speed_num(), 1);
    EXPECT_EQ(v.speed_den(), 1);
    EXPECT_EQ(a.play_start_ms(), 1234);
    EXPECT_EQ(calls, std::vector<QString>{"audio_play 0 1/1"});

    // Inside the range the playhead stays.
    calls.clear();
    now = 2000.0;
    v.set_playhead_frame(120);
    a.play();
    EXPECT_EQ(v.playhead_frame(), 120);
    EXPECT_EQ(a.play_start_tick(), 120);
    EXPECT_EQ(a.play_last_tick(), 120);
    EXPECT_EQ(a.play_start_ms(), 2000);
    EXPECT_EQ(calls, std::vector<QString>{"audio_play 120 1/1"});

    // With a loop range, its in point is the start and its out point the end.
    calls.clear();
    v.set_in_frame(100);
    v.set_out_frame(200);
    v.set_playhead_frame(200);
    a.play();
    EXPECT_EQ(calls, std::vector<QString>{"audio_play 100 1/1"});
}

TEST_F(Actions, PlaybackClockReadingsSaturate) {
    struct Case {
        double ms;
        int want;
    };
    const Case cases[] = {{std::nan(""), 0}, {1e12, kIntMax}, {-1e12, kIntMin}, {42.9, 42}};
    for (const Case& c : cases) {
        a.set_clock([&c] { return c.ms; });
        a.play();
        EXPECT_EQ(a.play_start_ms(), c.want) << c.ms;
    }
}

TEST_F(Actions, NothingStartsOnAnEmptyTimeline) {
    for (int e : {0, -3}) {
        extent = e;
        a.play();
        a.shuttle_forward();
        a.shuttle_backward();
        EXPECT_FALSE(v.playing());
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(Actions, ShuttleDoublesUpToEightAndTurnsAroundAtOne) {
    std::vector<int> speeds;
    for (int i = 0; i < 5; ++i) {
        a.shuttle_forward();
        speeds.push_back(v.speed_num());
    }
    for (int i = 0; i < 5; ++i) {
        a.shuttle_backward();
        speeds.push_back(v.speed_num());
    }
    a.pause();
    a.shuttle_backward();  // a new start, not a doubling
    speeds.push_back(v.speed_num());
    EXPECT_EQ(speeds, (std::vector<int>{1, 2, 4, 8, 8, -1, -2, -4, -8, -8, -1}));
    EXPECT_EQ(v.speed_den(), 1);
    EXPECT_EQ(count("audio_play"), 11) << "every shuttle restarts the audio transport";
}

TEST_F(Actions, ShuttleWrapsToTheOtherEndOfTheLoopRange) {
    v.set_in_frame(100);
    v.set_out_frame(200);
    v.set_playhead_frame(250);
    a.shuttle_forward();
    EXPECT_EQ(v.playhead_frame(), 100);
    EXPECT_EQ(calls.back(), "audio_play 100 1/1");

    a.pause();
    v.set_playhead_frame(50);
    a.shuttle_backward();
    EXPECT_EQ(v.playhead_frame(), 200);
    EXPECT_EQ(calls.back(), "audio_play 200 -1/1");

    // The out point beyond the timeline's end ends at the end.
    extent = 150;
    a.pause();
    v.set_playhead_frame(100);
    a.shuttle_backward();
    EXPECT_EQ(v.playhead_frame(), 150);
}

TEST_F(Actions, PauseAndToggle) {
    a.toggle_playback();
    EXPECT_TRUE(v.playing());
    a.toggle_playback();
    EXPECT_FALSE(v.playing());
    EXPECT_EQ(calls, (std::vector<QString>{"audio_play 0 1/1", "audio_pause"}));
}

TEST_F(Actions, StepAndSeekStayOnTheTimeline) {
    struct Case {
        int from;
        int delta;
        int extent;
        int want;
    };
    const Case cases[] = {
        {0, -1, 300, 0},
        {300, 1, 300, 300},
        {50, 10, 300, 60},
        {50, -49, 300, 1},
        {5, kIntMin, 300, 0},                     // no wrap-around to a huge tick
        {2'000'000'000, 2'000'000'000, kIntMax, kIntMax},
        {10, 5, 0, 0},                            // empty timeline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.delta);
        extent = c.extent;
        v.set_playhead_frame(c.from);
        a.step_playhead(c.delta);
        EXPECT_EQ(v.playhead_frame(), c.want);
    }
    extent = 300;
    a.seek_to_end();
    EXPECT_EQ(v.playhead_frame(), 300);
    a.seek_to_start();
    EXPECT_EQ(v.playhead_frame(), 0);
}

// ---- loop range -------------------------------------------------------------

TEST_F(Actions, LoopPointsNeverCross) {
    enum Which { In, Out };
    struct Case {
        const char* name;
        int in;
        int out;
        int playhead;
        Which which;
        int want_in;
        int want_out;
    };
    const Case cases[] = {
        {"in at tick 0", -1, -1, 0, In, 0, -1},
        {"out at tick 0 changes nothing", 5, -1, 0, Out, 5, -1},
        {"in before out", -1, 200, 100, In, 100, 200},
        {"in on out clears out", -1, 200, 200, In, 200, -1},
        {"in after out clears out", 50, 200, 250, In, 250, -1},
        {"out after in", 100, -1, 200, Out, 100, 200},
        {"out on in clears in", 100, 300, 100, Out, -1, 100},
        {"out before in clears in", 100, 300, 50, Out, -1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.set_in_frame(c.in);
        v.set_out_frame(c.out);
        v.set_playhead_frame(c.playhead);
        c.which == In ? a.set_loop_in_at_playhead() : a.set_loop_out_at_playhead();
        EXPECT_EQ(v.in_frame(), c.want_in);
        EXPECT_EQ(v.out_frame(), c.want_out);
    }
    a.clear_loop_range();
    EXPECT_EQ(v.in_frame(), -1);
    EXPECT_EQ(v.out_frame(), -1);
    EXPECT_FALSE(a.has_loop_range());
}

// ---- selection and edits ----------------------------------------------------

TEST_F(Actions, SplitOnlyStrictlyInsideTheSelectedClip) {
    clip_info.clip_id = "7";
    clip_info.start_tick = 10;
    clip_info.duration_ticks = 20;
    select("2", "7", {"7", "8"});
    struct Case {
        int playhead;
        bool splits;
    };
    for (Case c : {Case{10, false}, Case{11, true}, Case{29, true}, Case{30, false}, Case{0, false}}) {
        calls.clear();
        v.set_playhead_frame(c.playhead);
        a.split_at_playhead();
        EXPECT_EQ(count("split_clip"), c.splits ? 1 : 0) << c.playhead;
    }
    EXPECT_EQ(calls.front(), "inspector_clip 2 7") << "asks about the selected track's clip";

    // No record for the selection: nothing to split.
    clip_info = {};
    calls.clear();
    v.set_playhead_frame(20);
    a.split_at_playhead();
    EXPECT_EQ(count("split_clip"), 0);
}

TEST_F(Actions, SelectionCommandsActOnEveryIdButNeedAPrimaryClip) {
    select("1", "", {"4", "5"});
    a.copy_selection();
    a.duplicate_selection();
    a.delete_selection();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(v.selected_clip_ids(), (QStringList{"4", "5"})) << "nothing deleted, nothing cleared";

    select("1", "4", {"4", "5"});
    a.copy_selection();
    a.duplicate_selection();
    a.delete_selection();
    EXPECT_EQ(calls, (std::vector<QString>{"copy_clips 4,5", "duplicate_clips 4,5", "delete_clips 4,5"}));
    EXPECT_TRUE(v.selected_clip_id().isEmpty());
    EXPECT_TRUE(v.selected_track_id().isEmpty());
    EXPECT_TRUE(v.selected_clip_ids().isEmpty());
}

TEST_F(Actions, UnlinkFollowsTheAnswerAndExtractNeedsUnextractedAudio) {
    select("1", "4", {"4", "5"});
    a.unlink_selection();
    unlinkable = true;
    a.unlink_selection();
    EXPECT_EQ(count("unlink_clips"), 1);
    EXPECT_EQ(calls.back(), "unlink_clips 4,5");

    struct Case {
        bool present;
        bool has_audio;
        bool extracted;
        bool extracts;
    };
    const Case cases[] = {
        {true, true, false, true},
        {true, true, true, false},
        {true, false, false, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        clip_info = {};
        clip_info.clip_id = c.present ? "4" : "";
        clip_info.has_audio = c.has_audio;
        clip_info.audio_extracted = c.extracted;
        a.extract_audio_from_selection();
        EXPECT_EQ(count("extract_audio 4"), c.extracts ? 1 : 0)
            << c.present << c.has_audio << c.extracted;
    }
}

TEST_F(Actions, PasteMarkersAndHistoryPassThePlayhead) {
    v.set_playhead_frame(42);
    a.paste_at_playhead();
    a.add_marker_at_playhead();
    a.commit_marker_edit("", 5, "a", "b");
    a.commit_marker_edit("3", 5, "a", "b");
    a.undo();
    a.redo();
    EXPECT_EQ(calls, (std::vector<QString>{"paste_clips 42", "add_marker '' 42 ''", "update_marker 3 5 a b",
                                           "undo", "redo"}));
}

TEST_F(Actions, RefreshSelectionAppliesOnlyWhatChanged) {
    struct Case {
        const char* name;
        ui::SelectionState answer;
        ui::SelectionState want;
    };
    const ui::SelectionState current{"4", "1", {"4", "5"}};
    const Case cases[] = {
        {"unchanged", current, current},
        {"a clip is gone", {"4", "1", {"4"}}, {"4", "1", {"4"}}},
        {"primary replaced", {"5", "1", {"4", "5"}}, {"5", "1", {"4", "5"}}},
        {"track changed", {"4", "2", {"4", "5"}}, {"4", "2", {"4", "5"}}},
        // Only the count of the ids is compared.
        {"same count, other ids", {"4", "1", {"4", "9"}}, current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.set_selection(current);
        resolved = c.answer;
        a.refresh_selection();
        EXPECT_EQ(a.resolved_selection(), c.answer);
        EXPECT_EQ(v.selected_clip_id(), c.want.clip_id);
        EXPECT_EQ(v.selected_track_id(), c.want.track_id);
        EXPECT_EQ(v.selected_clip_ids(), c.want.clip_ids);
    }
    EXPECT_EQ(calls.front(), "resolve_selection 4,5 4");

    // Nothing selected: the query is not even asked.
    calls.clear();
    a.clear_selection();
    resolved = {"9", "9", {"9"}};
    a.refresh_selection();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(v.selected_clip_id().isEmpty());
}

// ---- without an application -------------------------------------------------

TEST(ActionsWithoutHandlers, QueriesAnswerDefaultsAndCommandsDoNothing) {
    ui::SharedGlobals g;
    ui::ActionsGlobal& a = g.actions();
    g.view_state().set_selection({"4", "1", {"4"}});
    g.view_state().set_playhead_frame(10);
    EXPECT_EQ(a.query_extent(), 0);
    EXPECT_FALSE(a.can_unlink_selection());
    EXPECT_FALSE(a.playhead_in_selection());
    a.play();
    EXPECT_FALSE(g.view_state().playing());
    a.step_playhead(5);
    EXPECT_EQ(g.view_state().playhead_frame(), 0) << "an empty timeline holds only tick 0";
    a.zoom_to_fit();
    EXPECT_EQ(g.view_state().zoom(), 3.0);
}

}  // namespace
