#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "preview_worker/qt/ui_links.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/tests/test_support.hpp"
#include "preview_worker/worker_loop.hpp"
#include "ui_contract/shared_globals.hpp"
#include "ui_contract/timeline_globals.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::SteppedWorker;
namespace ui = tarvine::desktop::ui_contract;

namespace {

// Runs the UI event loop until `done` holds or ten seconds pass.
bool pump_until(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class UiLinks : public ::testing::Test {
protected:
    UiLinks() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

    int argc_ = 1;
    char name_[16] = "ui_links_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace

TEST_F(UiLinks, PostsFromTheWorkerRunOnTheUiThreadInOrder) {
    ui::SharedGlobals g;
    auto timeline = qt::timeline_ui(ui::UiPoster{}, ui::thread_weak(g.timeline()));
    std::vector<std::pair<std::thread::id, QString>> seen;
    QObject::connect(&g.timeline(), &ui::TimelineGlobal::session_errorChanged,
                     [&] { seen.emplace_back(std::this_thread::get_id(), g.timeline().session_error()); });
    std::thread worker([&] {
        for (const char* m : {"first", "second", "third"}) ASSERT_TRUE(timeline->post_session_error(m));
        ASSERT_TRUE(timeline->bump_session_epoch());
        ASSERT_TRUE(timeline->bump_session_epoch());
    });
    worker.join();
    ASSERT_TRUE(pump_until([&] { return g.timeline().session_epoch() == 2; }));
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [thread, text] : seen) EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(seen[0].second, "first");
    EXPECT_EQ(seen[2].second, "third");
}

TEST_F(UiLinks, APostAfterTheGlobalIsGoneDoesNothing) {
    auto g = std::make_unique<ui::SharedGlobals>();
    auto timeline = qt::timeline_ui(ui::UiPoster{}, ui::thread_weak(g->timeline()));
    auto frames = qt::frame_target(ui::UiPoster{}, ui::thread_weak(g->preview()));
    auto frame = std::make_shared<const core::RgbaImage>(core::RgbaImage::make(4, 4));
    ASSERT_TRUE(frames->show_frame(frame));
    ASSERT_TRUE(timeline->post_session_error("late"));
    g.reset();
    bool ran_after = false;
    ASSERT_TRUE(ui::UiPoster{}.post([&] { ran_after = true; }));
    ASSERT_TRUE(pump_until([&] { return ran_after; }));
    EXPECT_EQ(frame.use_count(), 1) << "the dropped post released the frame";
}

TEST_F(UiLinks, AShownFrameIsTheWorkersBufferNotACopy) {
    ui::SharedGlobals g;
    auto frames = qt::frame_target(ui::UiPoster{}, ui::thread_weak(g.preview()));
    auto pixels = core::RgbaImage::make(3, 2);
    pixels.data[0] = 200;
    auto frame = std::make_shared<const core::RgbaImage>(std::move(pixels));
    const std::uint8_t* buffer = frame->data.data();
    g.preview().set_sprite_mode(true);
    ASSERT_TRUE(frames->show_frame(frame));
    ASSERT_TRUE(pump_until([&] { return !g.preview().frame().image.isNull(); }));
    const QImage& shown = g.preview().frame().image;
    EXPECT_EQ(shown.constBits(), buffer);
    EXPECT_EQ(shown.width(), 3);
    EXPECT_EQ(shown.pixelColor(0, 0).red(), 200);
    EXPECT_TRUE(g.preview().sprite_mode()) << "showing a frame leaves the sprite mode alone";
    frame.reset();  // the UI's image keeps the buffer alive
    EXPECT_EQ(g.preview().frame().image.constBits(), buffer);

    ASSERT_TRUE(frames->refresh_frame(core::RgbaImage::make(5, 5), true));
    ASSERT_TRUE(pump_until([&] { return g.preview().frame().image.width() == 5; }));
    EXPECT_FALSE(g.preview().sprite_mode());
}

TEST_F(UiLinks, TheFirstProjectionOfARunningWorkerReachesTheTimeline) {
    ui::SharedGlobals g;
    WorkerLinks links;
    links.timeline = qt::timeline_ui(ui::UiPoster{}, ui::thread_weak(g.timeline()));
    WorkerOptions options;
    options.renderer_factory =
        engine::fakes::RecordingRenderer::factory(std::make_shared<engine::fakes::RendererLog>());
    auto spawned = spawn(links, qt::frame_target(ui::UiPoster{}, ui::thread_weak(g.preview())), std::move(options));
    ASSERT_TRUE(spawned) << spawned.error();
    ASSERT_TRUE(pump_until([&] { return g.timeline().projection_revision() == 1; }));
    EXPECT_EQ(g.timeline().project_view().name(), "untitled");
    EXPECT_FALSE(g.timeline().has_project_path());
    EXPECT_EQ(g.timeline().project_name(), "");

    ASSERT_TRUE(spawned->handle.send(command::SetProjectAttribute{"be brief"}));
    ASSERT_TRUE(pump_until([&] { return g.timeline().projection_revision() == 2; }));
    EXPECT_TRUE(g.timeline().has_unsaved_changes());
    EXPECT_EQ(g.timeline().project_view().data().agent_rules, "be brief");
}

// No application object: every post fails, and the worker logs it.
TEST(UiLinksWithoutEventLoop, FailedPostsAreLogged) {
    LogCapture logs;
    SteppedWorker w;
    WorkerLinks links;
    links.timeline = qt::timeline_ui(ui::UiPoster{}, {});
    publish::publish_projection(w.engine(), links);
    publish::publish_session_error(links, "oops");
    publish::bump_session_epoch(links);
    for (const char* message : {"failed to publish project projection to UI: the UI event loop is not running",
                                "failed to publish session error: the UI event loop is not running",
                                "failed to bump session epoch: the UI event loop is not running"}) {
        EXPECT_EQ(logs.find(message).size(), 1u) << message;
    }
    auto frames = qt::frame_target(ui::UiPoster{}, {});
    EXPECT_FALSE(frames->show_frame(nullptr));
}
