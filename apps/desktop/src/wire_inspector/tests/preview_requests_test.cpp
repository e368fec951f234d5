#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "preview_worker/tests/test_support.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_inspector/override_handlers.hpp"
#include "wire_inspector/preview_requests.hpp"

namespace wi = tarvine::desktop::wire_inspector;
namespace pw = tarvine::desktop::preview_worker;
namespace ui = tarvine::desktop::ui_contract;
namespace models = tarvine::models;
namespace core = tarvine::core;
namespace engine = tarvine::engine;
using namespace std::chrono_literals;

namespace {

// Runs the request on its own thread and gives up after `limit`: a request
// that blocks fails the test instead of hanging the run. The thread is
// joined when it answered in time and left behind otherwise (the process
// ends soon after).
std::optional<std::optional<models::Project>> request_within(const pw::PreviewHandle& handle,
                                                             std::chrono::milliseconds limit) {
    auto done = std::make_shared<std::promise<std::optional<models::Project>>>();
    auto answer = done->get_future();
    std::thread requester([handle, done] { done->set_value(wi::preview_request_project(handle)); });
    if (answer.wait_for(limit) != std::future_status::ready) {
        requester.detach();
        return std::nullopt;
    }
    requester.join();
    return answer.get();
}

TEST(ProjectRequest, SeesEveryCommandQueuedBeforeIt) {
    auto renderer = std::make_shared<engine::fakes::RendererLog>();
    pw::WorkerOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::factory(renderer);
    auto spawned = pw::spawn(pw::WorkerLinks{}, std::make_shared<pw::testing::RecordingFrameTarget>(),
                             std::move(options));
    ASSERT_TRUE(spawned) << spawned.error();
    // A burst of edits, the last one right before the request: the copy is
    // taken only once the worker has served all of them.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(spawned->handle.send(pw::command::SetProjectAttribute{"rules " + std::to_string(i)}));
    }
    const auto got = request_within(spawned->handle, 10s);
    ASSERT_TRUE(got) << "the request did not return";
    ASSERT_TRUE(*got);
    EXPECT_EQ((*got)->metadata.agent_rules, "rules 49");
}

TEST(ProjectRequest, AStoppedWorkerAnswersNothingAtOnce) {
    pw::testing::LogCapture logs;
    pw::testing::SteppedWorker w;
    const pw::PreviewHandle kept = *w.handle;
    w.worker.reset();  // the worker's end of the channel is gone; senders remain
    const auto got = request_within(kept, 5s);
    ASSERT_TRUE(got) << "the request blocked on a stopped worker";
    EXPECT_FALSE(*got);
    EXPECT_TRUE(logs.events().empty());
}

TEST(ProjectRequest, ADroppedReplyAnswersNothing) {
    auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
    const pw::PreviewHandle handle(std::move(tx));
    // A receiver that takes the request and drops it unanswered.
    std::jthread dropper([rx = std::move(rx)]() mutable {
        auto command = rx.recv();
        ASSERT_TRUE(command);
        ASSERT_TRUE(std::holds_alternative<pw::command::ProjectSnapshot>(*command));
    });
    const auto got = request_within(handle, 5s);
    ASSERT_TRUE(got) << "the request blocked after its reply was dropped";
    EXPECT_FALSE(*got);
}

TEST(OverrideHandlers, SendTheFrameWidenedWithItsSign) {
    auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
    ui::SharedGlobals g;
    wi::install_override_handlers(g.library(), pw::PreviewHandle(std::move(tx)));

    g.library().clear_styles_override(-1);
    g.library().clear_generator_override(INT_MAX);
    g.library().clear_shape_override(12);
    g.library().clear_styles_override(INT_MIN);

    auto tick_of = [&](auto kind) -> std::optional<std::int64_t> {
        auto command = rx.try_recv();
        if (!command) return std::nullopt;
        const auto* c = std::get_if<decltype(kind)>(&*command);
        if (c == nullptr) return std::nullopt;
        return c->tick;
    };
    EXPECT_EQ(tick_of(pw::command::ClearStylesOverride{}), -1);
    EXPECT_EQ(tick_of(pw::command::ClearGeneratorOverride{}), 2147483647);
    EXPECT_EQ(tick_of(pw::command::ClearGeneratorOverride{}), 12);
    EXPECT_EQ(tick_of(pw::command::ClearStylesOverride{}), std::int64_t{INT_MIN});
    EXPECT_FALSE(rx.try_recv());
}

TEST(OverrideHandlers, AStoppedWorkerGetsNothingAndNothingIsLogged) {
    pw::testing::LogCapture logs;
    auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
    const pw::PreviewHandle handle(std::move(tx));
    ui::SharedGlobals g;
    wi::install_override_handlers(g.library(), handle);
    { auto gone = std::move(rx); }

    g.library().clear_styles_override(3);
    g.library().clear_generator_override(3);
    g.library().clear_shape_override(3);
    wi::preview_send_layer_styles(handle, "7", models::LayerStyles{});
    EXPECT_TRUE(logs.events().empty());
}

TEST(LayerStylesSend, CarriesTheWholeStyles) {
    auto [tx, rx] = core::unbounded_channel<pw::PreviewCommand>();
    const pw::PreviewHandle handle(std::move(tx));
    models::LayerStyles styles;
    styles.shadow = models::LayerShadow{models::Rgba{1, 2, 3, 4}, models::Vec2{5, 6}, 7.0F};
    styles.glow = models::LayerGlow{models::Rgba{9, 9, 9, 9}, 3.0F, 0.5F};
    styles.outline = models::LayerOutline{models::Rgba{255, 0, 0, 255}, 2.0F};
    styles.background = models::LayerBackground{models::Rgba{0, 0, 0, 200}, 10.0F, 4.0F};

    wi::preview_send_layer_styles(handle, "42", styles);
    auto command = rx.try_recv();
    ASSERT_TRUE(command);
    const auto* sent = std::get_if<pw::command::SetLayerStyles>(&*command);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->clip_id, "42");
    EXPECT_EQ(sent->styles, styles);
}

}  // namespace
