#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "preview_worker/log.hpp"
#include "test_support.hpp"

using namespace std::chrono_literals;
using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::RecordingFrameTarget;
using desktop::preview_worker::testing::SteppedWorker;
using Kind = ClaimedFailure::Kind;

namespace {

std::chrono::steady_clock::time_point in(std::chrono::milliseconds ms) {
    return std::chrono::steady_clock::now() + ms;
}

}  // namespace

// The producer's helper against a stand-in worker that plays each ending.
TEST(ClaimedRequest, TheProducerTellsEveryEndingApart) {
    using Consumer = std::function<void(command::ClearPreviewCache&)>;
    struct Case {
        const char* name;
        Consumer consumer;
        std::optional<Kind> failure;  // none: the reply arrives
        const char* message;
    };
    const Case cases[] = {
        {"replied",
         [](command::ClearPreviewCache& c) {
             ASSERT_TRUE(c.claim.claim());
             (void)std::move(c.reply).send(CacheCounts{2, 8});
         },
         std::nullopt, ""},
        {"gave up before the claim",
         [](command::ClearPreviewCache& c) {
             std::this_thread::sleep_for(150ms);
             EXPECT_FALSE(c.claim.claim()) << "the producer cancelled first";
         },
         Kind::CancelledBeforeClaim, "clear cache request cancelled before worker claim; not started"},
        {"gave up after the claim",
         [](command::ClearPreviewCache& c) {
             ASSERT_TRUE(c.claim.claim());
             std::this_thread::sleep_for(150ms);
             EXPECT_FALSE(std::move(c.reply).send(CacheCounts{1, 4})) << "nobody listens any more";
         },
         Kind::OutcomeUnknown, "clear cache request abandoned: outcome unknown after worker claim"},
        {"worker ended before reaching it", [](command::ClearPreviewCache&) {}, Kind::StoppedNotStarted,
         "clear cache request failed: preview worker stopped before replying; not started"},
        {"worker ended after claiming it",
         [](command::ClearPreviewCache& c) { ASSERT_TRUE(c.claim.claim()); }, Kind::StoppedAfterClaim,
         "clear cache request failed: preview worker stopped before replying; outcome unknown after worker "
         "claim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [tx, rx] = core::unbounded_channel<PreviewCommand>();
        PreviewHandle handle(std::move(tx));
        std::jthread worker([&, rx = std::move(rx)]() mutable {
            auto got = rx.recv();
            ASSERT_TRUE(got);
            auto command = std::get<command::ClearPreviewCache>(std::move(*got));
            c.consumer(command);
        });
        auto [reply, answer] = core::reply_channel<CacheCounts>();
        ClaimFlag flag;
        auto outcome = request_claimed(handle, "clear cache", command::ClearPreviewCache{std::move(reply), flag},
                                       answer, flag, in(c.failure == Kind::StoppedNotStarted ||
                                                                c.failure == Kind::StoppedAfterClaim || !c.failure
                                                            ? 10s
                                                            : 50ms));
        if (!c.failure) {
            ASSERT_TRUE(outcome);
            EXPECT_EQ(*outcome, (CacheCounts{2, 8}));
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error().kind, *c.failure);
            EXPECT_EQ(outcome.error().message, c.message);
        }
    }

    // A send after the worker is gone hands the command back.
    auto [tx, rx] = core::unbounded_channel<PreviewCommand>();
    { auto gone = std::move(rx); }
    PreviewHandle handle(std::move(tx));
    auto [reply, answer] = core::reply_channel<CacheCounts>();
    ClaimFlag flag;
    auto outcome = request_claimed(handle, "clear cache", command::ClearPreviewCache{std::move(reply), flag},
                                   answer, flag, in(10s));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, Kind::NotRunning);
    EXPECT_EQ(outcome.error().message, "clear cache request failed: preview worker is not running; not started");
    EXPECT_EQ(flag.state(), ClaimFlag::Pending);
}

TEST(ClaimedRequest, TheWorkerSkipsACancelledRequestEntirely) {
    LogCapture logs;
    SteppedWorker w;
    w.state().playhead = 100;
    w.send(command::FrameRequest{5});
    w.run();
    ASSERT_EQ(w.state().cache.counts().entries, 1u);
    const auto logged = logs.events().size();

    auto [reply, answer] = core::reply_channel<CacheCounts>();
    ClaimFlag flag;
    ASSERT_TRUE(flag.cancel());
    w.send(command::ClearPreviewCache{std::move(reply), flag});
    w.run();
    EXPECT_EQ(answer.try_recv().error(), core::RecvError::Disconnected);
    EXPECT_EQ(w.state().cache.counts().entries, 1u);
    EXPECT_EQ(logs.events().size(), logged);
    EXPECT_EQ(flag.state(), ClaimFlag::Cancelled);
}

TEST(ClaimedRequest, AVanishedProducersRequestStillRuns) {
    SteppedWorker w;
    w.state().playhead = 100;
    w.send(command::FrameRequest{5});
    w.run();
    ClaimFlag flag;
    {
        auto [reply, answer] = core::reply_channel<CacheCounts>();
        w.send(command::ClearPreviewCache{std::move(reply), flag});
    }
    w.run();
    EXPECT_EQ(flag.state(), ClaimFlag::Claimed);
    EXPECT_EQ(w.state().cache.counts().entries, 0u);
}

TEST(ClaimedRequest, AWorkerThatEndsWithQueuedClaimsReleasesEveryProducer) {
    auto w = std::make_unique<SteppedWorker>();
    ClaimFlag untouched;
    ClaimFlag claimed;
    std::optional<std::expected<CacheCounts, ClaimedFailure>> first;
    std::optional<std::expected<CacheCounts, ClaimedFailure>> second;
    {
        auto [r1, a1] = core::reply_channel<CacheCounts>();
        auto [r2, a2] = core::reply_channel<CacheCounts>();
        // Each producer sends through its own handle: the worker's may be gone
        // while a producer is still inside send, right after it queued.
        std::jthread p1([&, h = *w->handle, a1 = std::move(a1), r1 = std::move(r1)]() mutable {
            first = request_claimed(h, "stats", command::PreviewCacheStats{std::move(r1), untouched}, a1, untouched,
                                    in(10s));
        });
        std::jthread p2([&, h = *w->handle, a2 = std::move(a2), r2 = std::move(r2)]() mutable {
            second = request_claimed(h, "stats", command::PreviewCacheStats{std::move(r2), claimed}, a2, claimed,
                                     in(10s));
        });
        while (w->handle->queued() < 2) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(claimed.claim());  // as the worker does before it runs a request
        w.reset();                     // the worker ends with both still queued
    }
    ASSERT_TRUE(first && second);
    ASSERT_FALSE(*first);
    EXPECT_EQ(first->error().message, "stats request failed: preview worker stopped before replying; not started");
    ASSERT_FALSE(*second);
    EXPECT_EQ(second->error().message,
              "stats request failed: preview worker stopped before replying; outcome unknown after worker claim");
}

TEST(ClaimedRequest, AMaintenanceSnapshotHoldsTheWorkerUntilTheAnswer) {
    struct Case {
        std::optional<bool> answer;  // none: the requester drops the channel
        std::uint64_t entries_after;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 1}, Case{std::nullopt, 1}}) {
        SteppedWorker w;
        w.state().playhead = 100;
        w.send(command::FrameRequest{5});
        w.run();
        auto [reply, snapshot] = core::reply_channel<models::Project>();
        auto [done_tx, done_rx] = core::unbounded_channel<bool>();
        if (c.answer) {
            ASSERT_TRUE(done_tx.send(*c.answer));
        }
        { auto gone = std::move(done_tx); }
        w.send(command::ProjectSnapshotForMaintenance{std::move(reply), std::move(done_rx), {}});
        w.run();
        EXPECT_TRUE(snapshot.try_recv());
        EXPECT_EQ(w.state().cache.counts().entries, c.entries_after);
    }
}

TEST(SpawnedWorker, ServesFramesAndEndsWhenEveryHandleIsDropped) {
    auto renderer = std::make_shared<engine::fakes::RendererLog>();
    auto target = std::make_shared<RecordingFrameTarget>();
    WorkerOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::factory(renderer);
    auto spawned = spawn(WorkerLinks{}, target, std::move(options));
    ASSERT_TRUE(spawned) << spawned.error();
    EXPECT_EQ(spawned->ready.rate, (core::Rational{24, 1}));
    EXPECT_EQ(spawned->ready.duration_ticks, 0);

    ASSERT_TRUE(spawned->handle.send(command::SetViewport{640, 360}));
    auto [reply, answer] = core::reply_channel<models::Project>();
    ASSERT_TRUE(spawned->handle.send(command::ProjectSnapshot{std::move(reply)}));
    auto copy = answer.recv();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "untitled");
    ASSERT_TRUE(target->wait_for(1));
    EXPECT_EQ(target->posts()[0].frame->width, 640u);

    std::optional<Spawned> held(std::move(*spawned));
    held.reset();  // drops the handle, then joins: returns only once the worker ended
    SUCCEED();
}

TEST(SpawnedWorker, AFailingRendererEndsStartUpWithTheChannelError) {
    LogCapture logs;
    WorkerOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::failing_factory(
        engine::RenderError{engine::RenderError::Compositor{"no Vulkan device"}});
    auto spawned = spawn(WorkerLinks{}, std::make_shared<RecordingFrameTarget>(), std::move(options));
    ASSERT_FALSE(spawned);
    EXPECT_EQ(spawned.error(), "receiving on an empty and disconnected channel");
    const auto exited = logs.find("preview worker exited: compositor error: no Vulkan device");
    ASSERT_EQ(exited.size(), 1u);
    EXPECT_EQ(exited[0].level, spdlog::level::err);
    EXPECT_EQ(exited[0].target, kWorkerLoopTarget);
}
