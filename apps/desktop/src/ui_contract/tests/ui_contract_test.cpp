#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"
#include "ui_contract/writers.hpp"

namespace ui = tarvine::desktop::ui_contract;

namespace {

// Every case runs in its own process with its own application object.
class UiContract : public ::testing::Test {
protected:
    UiContract() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    int argc_ = 1;
    char name_[8] = "ui_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// Counts the notifications of one property signal.
template <class Obj, class Signal>
std::shared_ptr<int> count_signal(Obj* obj, Signal signal) {
    auto n = std::make_shared<int>(0);
    QObject::connect(obj, signal, [n] { ++*n; });
    return n;
}

TEST_F(UiContract, CallbacksWithoutHandlerAnswerTheDefault) {
    ui::SharedGlobals g;
    EXPECT_FALSE(g.track_query().list_contains({"1"}, "1"));
    EXPECT_FALSE(g.track_query().can_unlink({}, {"1"}));
    EXPECT_EQ(g.playback().playback_clock_frame(1, 2, 3, 4, 5, 6, 7), 0);
    EXPECT_EQ(g.query().format_timecode(10, 30, 1, false), QString());
    EXPECT_EQ(g.track_query().select_clip({}, "1", "2", true), ui::SelectionState{});
    EXPECT_EQ(g.query().timeline_extent({}), ui::TimelineExtent{});
    EXPECT_FALSE(g.snap().resolve_move({}, "1", "2", 3, 0, 0, 1, false).isValid());
    g.timeline().undo();  // a void callback without a handler does nothing
}

TEST_F(UiContract, SecondInstallReplacesAndReleasesTheFirst) {
    ui::SharedGlobals g;
    auto revisions = count_signal(&g.query(), &ui::UiGlobal::handlers_revisionChanged);
    auto first_capture = std::make_shared<int>(1);
    std::weak_ptr<int> first_alive = first_capture;
    g.query().on_format_timecode([c = std::move(first_capture)](int, int, int, bool) {
        return QStringLiteral("first");
    });
    EXPECT_EQ(g.query().format_timecode(0, 30, 1, false), "first");
    EXPECT_EQ(g.query().handlers_revision(), 1);

    g.query().on_format_timecode([](int frame, int, int, bool) { return QString::number(frame); });
    EXPECT_TRUE(first_alive.expired()) << "the replaced handler must be destroyed";
    EXPECT_EQ(g.query().format_timecode(42, 30, 1, false), "42");
    EXPECT_EQ(g.query().handlers_revision(), 2);
    EXPECT_EQ(*revisions, 2);
    EXPECT_EQ(g.timeline().handlers_revision(), 0) << "only the global whose callback changed";
}

TEST_F(UiContract, HandlerMayReplaceItselfWhileRunning) {
    ui::SharedGlobals g;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> alive = token;
    int seen = 0;
    g.timeline().on_seek([&g, &seen, token = std::move(token)](int tick) {
        g.timeline().on_seek([&seen](int t) { seen = -t; });
        // Still running on the replaced handler: its captures must be intact.
        seen = tick + *token;
    });
    g.timeline().seek(1);
    EXPECT_EQ(seen, 8);
    EXPECT_TRUE(alive.expired());
    g.timeline().seek(5);
    EXPECT_EQ(seen, -5);
}

TEST_F(UiContract, PropertyNotifiesOnlyOnChange) {
    ui::SharedGlobals g;
    auto zoom = count_signal(&g.view_state(), &ui::ViewStateGlobal::zoomChanged);
    auto ids = count_signal(&g.view_state(), &ui::ViewStateGlobal::selected_clip_idsChanged);
    g.view_state().set_zoom(3.0);  // the default
    g.view_state().set_selected_clip_ids({});
    EXPECT_EQ(*zoom, 0);
    EXPECT_EQ(*ids, 0);
    g.view_state().set_zoom(4.5);
    g.view_state().set_zoom(4.5);
    g.view_state().set_selected_clip_ids({"1", "2"});
    g.view_state().set_selected_clip_ids({"1", "2"});
    EXPECT_EQ(*zoom, 1);
    EXPECT_EQ(*ids, 1);

    // The published view compares by identity: the same data does not
    // notify, equal content in new data does.
    auto view = count_signal(&g.timeline(), &ui::TimelineGlobal::project_viewChanged);
    auto data = std::make_shared<const ui::ProjectViewData>();
    g.timeline().set_project_view(ui::ProjectView(data));
    g.timeline().set_project_view(ui::ProjectView(data));
    g.timeline().set_project_view(ui::ProjectView(std::make_shared<const ui::ProjectViewData>()));
    EXPECT_EQ(*view, 2);
}

TEST_F(UiContract, ThreadWeakUpgradesOnlyOnItsThreadWhileTheObjectLives) {
    auto window = std::make_unique<ui::MainWindow>();
    ASSERT_EQ(window->load_error(), "");
    const ui::ThreadWeak<ui::MainWindow> weak = window->as_weak();
    const ui::ThreadWeak<ui::PreviewGlobal> preview = ui::thread_weak(window->globals().preview());

    std::atomic<bool> worker_got_object{true};
    std::atomic<bool> posted_got_object{false};
    std::thread worker([&] {
        worker_got_object = weak.upgrade() != nullptr || preview.upgrade() != nullptr;
        auto posted = window->poster().post([&, weak, preview] {
            posted_got_object = weak.upgrade() != nullptr && preview.upgrade() != nullptr;
            QCoreApplication::quit();
        });
        EXPECT_TRUE(posted.has_value());
    });
    worker.join();
    QCoreApplication::exec();
    EXPECT_FALSE(worker_got_object);
    EXPECT_TRUE(posted_got_object);

    window.reset();
    EXPECT_EQ(weak.upgrade(), nullptr);
    EXPECT_EQ(preview.upgrade(), nullptr);
}

TEST_F(UiContract, PostAfterTheLoopEndedFailsAndReleasesTheClosureUnrun) {
    ui::UiPoster poster;
    bool queued_ran = false;
    auto queued_capture = std::make_shared<int>(0);
    std::weak_ptr<int> queued_alive = queued_capture;
    // Queued behind the quit: the loop ends before it would run.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(0, [&poster, &queued_ran, c = std::move(queued_capture)]() mutable {
        ASSERT_TRUE(poster.post([&queued_ran, c] { queued_ran = true; }).has_value());
        c.reset();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(queued_ran);
    EXPECT_TRUE(queued_alive.expired()) << "a task left in the queue is released when the loop ends";

    bool ran = false;
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> alive = capture;
    auto result = poster.post([&ran, c = std::move(capture)] { ran = true; });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "the UI event loop is not running");
    EXPECT_TRUE(alive.expired());
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(UiPoster, WithoutApplicationObjectPostFails) {
    ui::UiPoster poster;
    auto capture = std::make_shared<int>(0);
    std::weak_ptr<int> alive = capture;
    auto result = poster.post([c = std::move(capture)] {});
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(alive.expired());
}

TEST_F(UiContract, WindowIsTheSameObjectEveryTime) {
    ui::MainWindow window;
    ASSERT_EQ(window.load_error(), "");
    QQuickWindow* first = window.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.window(), first);
}

TEST_F(UiContract, RunWithBrokenRootReturnsTheErrorWithoutRunningTheLoop) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Broken.qml");
    std::ofstream(path.toStdString()) << "import QtQuick\nWindow { width: 10; undefined_property: 3 }\n";
    ui::MainWindow window(QUrl::fromLocalFile(path));
    bool loop_ran = false;
    QTimer::singleShot(0, [&loop_ran] {
        loop_ran = true;
        QCoreApplication::quit();
    });
    const auto result = window.run();
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().find("Broken.qml:2"), std::string::npos) << result.error();
    EXPECT_NE(result.error().find("undefined_property"), std::string::npos) << result.error();
    EXPECT_FALSE(loop_ran);
}

TEST_F(UiContract, RunShowsTheWindowRunsTheLoopAndHidesIt) {
    ui::MainWindow window;
    bool shown_in_loop = false;
    QTimer::singleShot(0, [&] {
        shown_in_loop = window.window()->isVisible();
        QCoreApplication::quit();
    });
    EXPECT_TRUE(window.run().has_value());
    EXPECT_TRUE(shown_in_loop);
    EXPECT_FALSE(window.window()->isVisible());
}

TEST_F(UiContract, ExportProgressIsBoundedAndSaturated) {
    struct Case {
        std::int64_t done, total;
        int want_done, want_total;
        double want_progress;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0.0},
        {5, 0, 5, 0, 0.0},
        {25, 100, 25, 100, 0.25},
        {120, 100, 120, 100, 1.0},
        {5'000'000'000, 10'000'000'000, 2147483647, 2147483647, 1.0},
        {-3, 10, -3, 10, 0.0},
    };
    ui::SharedGlobals g;
    for (const Case& c : cases) {
        ui::apply_export_progress(g.export_(), {true, c.done, c.total, false, false, "x"});
        EXPECT_EQ(g.export_().frames_done(), c.want_done) << c.done << "/" << c.total;
        EXPECT_EQ(g.export_().frames_total(), c.want_total) << c.done << "/" << c.total;
        EXPECT_DOUBLE_EQ(g.export_().export_progress(), c.want_progress) << c.done << "/" << c.total;
    }
}

TEST_F(UiContract, EpochsAndRevisionSaturate) {
    ui::SharedGlobals g;
    g.timeline().set_session_epoch(2147483646);
    ui::bump_session_epoch(g.timeline());
    ui::bump_session_epoch(g.timeline());
    EXPECT_EQ(g.timeline().session_epoch(), 2147483647);
    ui::bump_keyframe_commit_epoch(g.timeline());
    EXPECT_EQ(g.timeline().keyframe_commit_epoch(), 1);
}

}  // namespace
