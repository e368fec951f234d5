#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "app/tests/app_support.hpp"
#include "engine_session/session.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"
#include "tarvine/jobs/registry.hpp"
#include "ui_contract/main_window.hpp"

namespace tarvine::desktop::testing {
namespace {

using namespace std::chrono_literals;

class Session : public AppProcess {
protected:
    void SetUp() override {
        AppProcess::SetUp();
        static char name[] = "tarvine";
        static char* argv[] = {name, nullptr};
        static int argc = 1;
        application_ = std::make_unique<QGuiApplication>(argc, argv);
        window_ = std::make_unique<ui_contract::MainWindow>();
        auto layout = storage::StorageLayout::create(base_ / "store");
        ASSERT_TRUE(layout);
        layout_ = storage::SharedStorageLayout::create(std::move(*layout));
    }
    void TearDown() override {
        window_.reset();
        application_.reset();
        AppProcess::TearDown();
    }

    std::unique_ptr<QGuiApplication> application_;
    std::unique_ptr<ui_contract::MainWindow> window_;
    std::shared_ptr<storage::SharedStorageLayout> layout_;
};

TEST_F(Session, APreviewWorkerThatCannotStartFailsTheStartAndStopsWhatRan) {
    engine_session::StartOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::failing_factory(
        engine::RenderError{engine::RenderError::Compositor{"no device for this test"}});
    auto session = engine_session::start(*window_, layout_, 1 << 20, jobs::JobRegistry::create(), std::move(options));
    ASSERT_FALSE(session);
    EXPECT_NE(session.error().find("no device for this test"), std::string::npos) << session.error();
    const auto exited = log_->find("preview worker exited: ");
    ASSERT_EQ(exited.size(), 1u);
    EXPECT_EQ(exited[0].level, spdlog::level::err);
    // The thumbnail and filmstrip workers started before it are stopped.
    for (int i = 0; i < 100 && !live_worker_threads().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(live_worker_threads().empty());
    EXPECT_TRUE(log_->find("worker did not stop in time").empty());
}

TEST_F(Session, ASkippedDraftLeavesMaintenanceBlockedAndTheSessionRunning) {
    std::filesystem::create_directories(base_ / "projects" / "18f2a3b4c5d-1");
    std::ofstream(base_ / "projects" / "18f2a3b4c5d-1" / "project.tarvine") << "{}";
    engine_session::StartOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::factory(std::make_shared<engine::fakes::RendererLog>());
    options.drafts_root = base_ / "projects";
    auto session = engine_session::start(*window_, layout_, 1 << 20, jobs::JobRegistry::create(), std::move(options));
    ASSERT_TRUE(session) << session.error();
    EXPECT_TRUE(session->download_cache()->is_maintenance_blocked());
    EXPECT_EQ(session->download_cache()->root(), layout_->cache_dir(storage::CacheId::Download));
    const auto warned =
        log_->find("download cache maintenance remains blocked because project inventory was incomplete");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_TRUE(warned[0].has_field("skipped", "1"));
    EXPECT_EQ(session->audio().sample_rate, 0u);
    EXPECT_FALSE(session->audio().mixer);
    session->stop();
    EXPECT_TRUE(log_->find("worker did not stop in time").empty());
}

}  // namespace
}  // namespace tarvine::desktop::testing
