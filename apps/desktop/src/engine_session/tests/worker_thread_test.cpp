#include "engine_session/worker_thread.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <unistd.h>

#include "engine_session/inventory.hpp"
#include "engine_session/library_workers.hpp"
#include "engine_session/proxy_slot.hpp"
#include "engine_session/tests/log_capture.hpp"

namespace tarvine::desktop::engine_session {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;

TEST(WorkerThread, OsNameKeepsFifteenBytesWithoutSplittingACharacter) {
    struct Case {
        std::string name;
        std::string os;
    };
    const Case cases[] = {
        {"tarvine-preview", "tarvine-preview"},
        {"tarvine-templates", "tarvine-templat"},
        {"tarvine-text-presets", "tarvine-text-pr"},
        // "é" would take bytes 15 and 16: it goes whole.
        {"tarvine-abcdef\xC3\xA9", "tarvine-abcdef"},
        {"tarvine-abcde\xC3\xA9z", "tarvine-abcde\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(os_thread_name(c.name), c.os) << c.name;
}

TEST(WorkerThread, RunsNamedAndJoinsOnceItsBodySeesTheStop) {
    std::promise<std::string> os_name;
    auto thread = WorkerThread::start("tarvine-templates", [&](std::stop_token stop) {
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        os_name.set_value(buf);
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(thread);
    EXPECT_EQ(os_name.get_future().get(), "tarvine-templat");
    EXPECT_TRUE(thread->stop_and_join(2s));
    EXPECT_FALSE(thread->running());
}

TEST(WorkerThread, AStragglerIsLoggedAndDetachedInsteadOfHangingOrAborting) {
    LogCapture log;
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto thread = WorkerThread::start("tarvine-stuck", [release](std::stop_token) {
        while (!release->load()) std::this_thread::sleep_for(1ms);
    });
    ASSERT_TRUE(thread);
    EXPECT_FALSE(thread->stop_and_join(50ms));
    EXPECT_FALSE(thread->running());
    const auto warned = log.find("worker did not stop in time");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, spdlog::level::warn);
    EXPECT_TRUE(warned[0].has_field("thread", "tarvine-stuck"));
    release->store(true);
}

TEST(WorkerThread, ADrainingWorkerWakesOnItsStopMessageAndEnds) {
    auto worker = spawn_draining<std::variant<int, std::string>>("tarvine-test");
    ASSERT_TRUE(worker);
    ASSERT_TRUE(worker->sender.send(std::string("dropped")));
    EXPECT_TRUE(stop_worker(*worker, 2s));
    // The receiver is gone with the thread.
    EXPECT_FALSE(worker->sender.send(1));
}

TEST(ProxyFinished, AnEmptySlotLogsAndSendsNothingAFilledOneForwards) {
    LogCapture log;
    ProxySlot slot;
    wire_engine::proxy_finished(slot, 42, "/media/a.mp4", "/proxies/a.mp4");
    const auto early = log.find("proxy finished before the preview worker wired up");
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].level, spdlog::level::err);
    EXPECT_TRUE(early[0].has_field("media_id", "42"));

    auto [tx, rx] = core::unbounded_channel<preview_worker::PreviewCommand>();
    slot.fill(preview_worker::PreviewHandle(std::move(tx)));
    wire_engine::proxy_finished(slot, 7, "/media/b.mp4", "/proxies/b.mp4");
    auto got = rx.try_recv();
    ASSERT_TRUE(got);
    const auto* ready = std::get_if<preview_worker::command::ProxyReady>(&*got);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->media_id, 7u);
    EXPECT_EQ(ready->source_path, "/media/b.mp4");
    EXPECT_EQ(ready->proxy_path, "/proxies/b.mp4");
    EXPECT_EQ(log.find("proxy finished before the preview worker wired up").size(), 1u);
}

class DraftsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("tarvine-inventory-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "projects");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void add_draft(const std::string& id) {
        std::filesystem::create_directories(root_ / "projects" / id);
        std::ofstream(root_ / "projects" / id / "project.tarvine") << "{}";
    }

    std::filesystem::path root_;
};

TEST_F(DraftsFolder, NoDownloadFolderFailsTheStart) {
    auto cache = open_download_cache(std::nullopt, 1 << 20, root_ / "projects");
    ASSERT_FALSE(cache);
    EXPECT_EQ(cache.error(), "download cache has no disk path");
}

TEST_F(DraftsFolder, NoDraftsCompleteTheInventoryAndUnblockMaintenance) {
    LogCapture log;
    auto cache = open_download_cache(root_ / "download", 3 << 20, root_ / "projects");
    ASSERT_TRUE(cache);
    EXPECT_EQ((*cache)->root(), root_ / "download");
    EXPECT_EQ((*cache)->quota(), 3u << 20);
    EXPECT_FALSE((*cache)->is_maintenance_blocked());
    const auto done = log.find("download cache project inventory complete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].level, spdlog::level::info);
    EXPECT_TRUE(done[0].has_field("drafts", "0"));
    EXPECT_TRUE(done[0].has_field("protected_media", "0"));
    // Nothing is created on disk by opening the cache.
    EXPECT_FALSE(std::filesystem::exists(root_ / "download"));
}

TEST_F(DraftsFolder, ASkippedDraftKeepsMaintenanceBlocked) {
    LogCapture log;
    add_draft("18f2a3b4c5d-1");
    auto cache = open_download_cache(root_ / "download", 1 << 20, root_ / "projects");
    ASSERT_TRUE(cache);
    EXPECT_TRUE((*cache)->is_maintenance_blocked());
    const auto warned = log.find("download cache maintenance remains blocked because project inventory was incomplete");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, spdlog::level::warn);
    EXPECT_TRUE(warned[0].has_field("skipped", "1"));
    EXPECT_TRUE(warned[0].has_field("entries", "1"));
    EXPECT_TRUE(log.find("download cache project inventory complete").empty());
}

}  // namespace
}  // namespace tarvine::desktop::engine_session
