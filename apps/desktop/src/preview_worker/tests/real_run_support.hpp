#pragma once

// A worker on its own thread behind its real handle, with two small MP4
// files the fixture encodes and the real media probe; the renderer records.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "session_support.hpp"
#include "tarvine/render/renderer.hpp"
#include "test_media.hpp"

namespace tarvine::desktop::preview_worker::testing {

class RealWorkerRun : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir.path / "data").c_str(), 1);
        render::install_media_prober();
        for (const char* name : {"one.mp4", "two.mp4"}) {
            const std::filesystem::path p = dir.path / "media" / name;
            std::filesystem::create_directories(p.parent_path());
            ASSERT_TRUE(test_media::write_clip(p, {.width = 64, .height = 48, .rate_num = 24, .rate_den = 1, .frames = 12}));
            files.push_back(p);
        }
        WorkerOptions options;
        options.renderer_factory = engine::fakes::RecordingRenderer::factory(renderer);
        auto spawned = spawn(recording_links(got), std::make_shared<RecordingFrameTarget>(), std::move(options));
        ASSERT_TRUE(spawned) << spawned.error();
        worker.emplace(std::move(*spawned));
    }

    template <class Reply, class Command>
    Reply ask(Command command, core::ReplyReceiver<Reply>& answer) {
        EXPECT_TRUE(worker->handle.send(std::move(command)));
        auto reply = answer.recv_until(std::chrono::steady_clock::now() + std::chrono::seconds(20));
        if (!reply) throw std::runtime_error("no reply");
        return std::move(*reply);
    }

    // Everything sent before has been served once this returns.
    models::Project fence() {
        auto [reply, answer] = core::reply_channel<models::Project>();
        return ask<models::Project>(command::ProjectSnapshot{std::move(reply)}, answer);
    }

    SaveOutcome save(std::optional<std::filesystem::path> target = std::nullopt) {
        auto [reply, answer] = core::reply_channel<SaveOutcome>();
        return ask<SaveOutcome>(command::SaveProjectWithReply{std::move(target), std::move(reply), {}}, answer);
    }

    LogCapture logs;
    TempDir dir;
    std::vector<std::filesystem::path> files;  // the two encoded MP4 files
    std::shared_ptr<engine::fakes::RendererLog> renderer = std::make_shared<engine::fakes::RendererLog>();
    std::shared_ptr<Received> got = std::make_shared<Received>();
    std::optional<Spawned> worker;
};

}  // namespace tarvine::desktop::preview_worker::testing
