#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "preview_worker/render.hpp"
#include "preview_worker/log.hpp"
#include "test_support.hpp"
#include "tarvine/engine/action.hpp"

using namespace std::chrono_literals;
using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using desktop::preview_worker::testing::LogCapture;
using desktop::preview_worker::testing::RecordingFrameTarget;
using desktop::preview_worker::testing::SteppedWorker;
using desktop::preview_worker::testing::TempDir;
using Render = SteppedWorker::Render;

namespace {

void bind_to_file(SteppedWorker& w, const std::filesystem::path& path) {
    ASSERT_TRUE(w.engine().apply(engine::action::SaveProject{path}));
    ASSERT_FALSE(w.engine().dirty());
}

std::size_t shown(const SteppedWorker& w) {
    std::size_t n = 0;
    for (const auto& p : w.target->posts()) n += p.kind == RecordingFrameTarget::Post::Show ? 1 : 0;
    return n;
}

command::LookOverride look(std::string clip, std::string filter, std::int64_t tick) {
    return command::LookOverride{std::move(clip), std::move(filter), 0.5F, {}, tick};
}

}  // namespace

TEST(WorkerLoop, ABurstOfFrameRequestsRendersTheLastOnceScrubbingThenSettles) {
    SteppedWorker w;
    for (std::int64_t t = 1; t <= 10; ++t) w.send(command::FrameRequest{t * 10});
    w.run();
    EXPECT_EQ(w.renders(), (std::vector<Render>{{100, true}}));
    EXPECT_EQ(shown(w), 1u);
    EXPECT_EQ(w.state().cache.counts().entries, 0u) << "scrubbed frames are not cached";

    w.advance(249ms);
    w.run();
    EXPECT_EQ(w.renders().size(), 1u);
    w.advance(1ms);
    w.run();
    EXPECT_EQ(w.renders(), (std::vector<Render>{{100, true}, {100, false}}));
    EXPECT_EQ(shown(w), 2u);
    EXPECT_EQ(w.state().cache.counts().entries, 1u);
}

TEST(WorkerLoop, AStepForwardOnAnIdleQueueRendersTheNextStepIntoTheCache) {
    struct Case {
        std::int64_t playhead;
        std::int64_t request;
        std::vector<Render> renders;
    };
    const Case cases[] = {
        {0, 1, {{1, false}, {2, false}}},
        {10, 18, {{18, false}, {26, false}}},
        {0, 9, {{9, false}}},  // too far ahead
        {5, 4, {{4, false}}},  // backwards
        {5, 5, {{5, false}}},
    };
    for (const auto& c : cases) {
        SteppedWorker w;
        w.state().playhead = c.playhead;
        w.send(command::FrameRequest{c.request});
        w.run();
        EXPECT_EQ(w.renders(), c.renders) << c.playhead << " -> " << c.request;
        EXPECT_EQ(shown(w), 1u);
        EXPECT_EQ(w.state().playhead, c.request);
    }

    // The next step is a cache hit: shown without rendering.
    SteppedWorker w;
    w.send(command::FrameRequest{1});
    w.run();
    w.send(command::FrameRequest{2});
    w.run();
    EXPECT_EQ(w.renders(), (std::vector<Render>{{1, false}, {2, false}, {3, false}}));
    const auto posts = w.target->posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].frame, w.state().cache.get(FrameKey{2, 0, render_bound(w.state().fit)}));
}

TEST(WorkerLoop, AViewportThatRoundsToTheStoredSizeRendersNothing) {
    SteppedWorker w;
    w.send(command::SetViewport{100, 100});
    w.run();
    ASSERT_EQ(shown(w), 1u);
    EXPECT_EQ(w.target->posts()[0].frame->width, 128u);
    w.send(command::SetViewport{128, 65});
    w.run();
    EXPECT_EQ(shown(w), 1u);
    EXPECT_EQ(w.renders().size(), 1u);
}

TEST(WorkerLoop, AnEditInsideAFrameDrainIsShownAndArmsTheAutosave) {
    TempDir dir;
    SteppedWorker w;
    bind_to_file(w, dir.path / "p.tarvine");
    std::vector<std::string> rules_seen;
    w.renderer->on_render = [&, record = w.renderer->on_render](const models::Project& p, core::RationalTime at) {
        record(p, at);
        rules_seen.push_back(p.metadata.agent_rules);
    };
    w.send(command::FrameRequest{30});
    w.send(command::SetProjectAttribute{"keep it short"});
    w.run();
    ASSERT_EQ(rules_seen.size(), 1u);
    EXPECT_EQ(rules_seen[0], "keep it short");
    EXPECT_TRUE(w.engine().dirty());

    w.advance(300ms);
    w.run();
    EXPECT_FALSE(w.engine().dirty()) << "the edit dispatched inside the drain was saved";
}

TEST(WorkerLoop, OnlyTheNewestLookOverrideOfABurstIsApplied) {
    SteppedWorker w;
    w.send(look("7", "mono", 12));
    w.send(command::FrameRequest{13});
    w.send(look("9", "  warm ", 14));
    w.run();
    EXPECT_EQ(w.renders(), (std::vector<Render>{{14, false}}));
    ASSERT_TRUE(w.renderer->last_overrides && w.renderer->last_overrides->look_clip);
    EXPECT_EQ(*w.renderer->last_overrides->look_clip, models::ClipId{9});
    ASSERT_TRUE(w.engine().look_override()->filter);
    EXPECT_EQ(w.engine().look_override()->filter->id, "warm");
    EXPECT_EQ(w.state().playhead, 14);
}

TEST(WorkerLoop, APendingOverrideIsAppliedBeforeTheOtherCommandsOfItsBurst) {
    SteppedWorker w;
    std::vector<bool> look_set_at_render;
    w.renderer->on_render = [&, record = w.renderer->on_render](const models::Project& p, core::RationalTime at) {
        record(p, at);
        look_set_at_render.push_back(w.engine().look_override().has_value());
    };
    // The clear runs inside the drain, after the pending look went in, and
    // delivers its own frame; the drain's frame follows.
    w.send(command::StylesOverride{"4", {}, 2});
    w.send(command::ClearStylesOverride{3});
    w.run();
    EXPECT_EQ(w.renders(), (std::vector<Render>{{3, false}, {2, false}}));
    EXPECT_FALSE(w.engine().styles_override().has_value());
}

TEST(WorkerLoop, ABoundDirtyProjectSaves300MsAfterTheLastChangeAnUntitledOneNever) {
    for (bool bound : {true, false}) {
        TempDir dir;
        LogCapture logs;
        SteppedWorker w;
        if (bound) bind_to_file(w, dir.path / "p.tarvine");
        w.send(command::SetProjectAttribute{"a"});
        w.run();
        w.advance(200ms);
        w.send(command::SetProjectAttribute{"b"});
        w.run();
        w.advance(299ms);
        w.run();
        EXPECT_TRUE(w.engine().dirty());
        w.advance(1ms);
        w.run();
        EXPECT_EQ(w.engine().dirty(), !bound);
        w.advance(10s);
        w.run();
        EXPECT_EQ(w.engine().dirty(), !bound);
        EXPECT_EQ(logs.at_or_above(spdlog::level::warn), 0u) << "an untitled project is not an error";
    }
}

TEST(WorkerLoop, LivePreviewsDoNotPostponeTheAutosave) {
    TempDir dir;
    SteppedWorker w;
    bind_to_file(w, dir.path / "p.tarvine");
    w.send(command::SetProjectAttribute{"a"});
    w.run();
    for (int i = 1; i <= 3; ++i) {
        w.advance(100ms);
        w.send(look("1", "", i));
        w.run();
    }
    EXPECT_FALSE(w.engine().dirty()) << "saved 300 ms after the change, drag or not";
}

TEST(WorkerLoop, ContinuousChangesAreSavedTwoSecondsAfterTheFirst) {
    TempDir dir;
    SteppedWorker w;
    bind_to_file(w, dir.path / "p.tarvine");
    w.send(command::SetProjectAttribute{"r0"});
    w.run();
    int saved_at = 0;
    for (int i = 1; i <= 25 && saved_at == 0; ++i) {
        w.advance(100ms);
        w.send(command::SetProjectAttribute{"r" + std::to_string(i)});
        w.run();
        if (!w.engine().dirty()) saved_at = i * 100;
    }
    EXPECT_EQ(saved_at, 2000);
}

TEST(WorkerLoop, EndGesturePostsOnlyAfterASpriteGesture) {
    SteppedWorker w;
    w.send(command::EndGesture{});
    w.run();
    EXPECT_TRUE(w.target->posts().empty());
    w.state().gesture_sprite = true;
    w.send(command::EndGesture{});
    w.send(command::EndGesture{});
    w.run();
    const auto posts = w.target->posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, RecordingFrameTarget::Post::LeaveSprite);
    EXPECT_FALSE(w.state().gesture_sprite);
}

TEST(WorkerLoop, RefreshRendersPastTheCacheAndLeavesSpriteModeInTheSamePost) {
    SteppedWorker w;
    w.engine().transform_override = engine::TransformOverride{models::ClipId{3}, {}};
    w.state().gesture_sprite = true;
    w.send(command::RefreshPreview{40});
    w.run();
    EXPECT_FALSE(w.engine().transform_override.has_value());
    EXPECT_EQ(w.renderer->count("render_frame"), 1u);
    const auto posts = w.target->posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].kind, RecordingFrameTarget::Post::Refresh);
    EXPECT_TRUE(posts[0].leave_sprite);
    EXPECT_EQ(w.state().cache.counts().entries, 0u);
}

TEST(WorkerLoop, DroppingEveryHandleEndsTheWorkerWithoutSaving) {
    TempDir dir;
    SteppedWorker w;
    bind_to_file(w, dir.path / "p.tarvine");
    w.send(command::SetProjectAttribute{"unsaved"});
    w.run();
    ASSERT_TRUE(w.state().autosave_deadline.has_value());
    w.drop_handle();
    w.advance(1s);
    EXPECT_EQ(w.worker->turn(), Worker::Turn::Ended);
    EXPECT_TRUE(w.engine().dirty());
}

TEST(PreviewFrames, TheSameTickAfterAnEditMisses) {
    SteppedWorker w;
    w.state().playhead = 100;
    w.send(command::FrameRequest{5});
    w.run();
    w.send(command::FrameRequest{5});
    w.run();
    EXPECT_EQ(w.renders().size(), 1u) << "the second request was a hit";
    w.send(command::SetProjectAttribute{"changed"});
    w.send(command::FrameRequest{5});
    w.run();
    EXPECT_EQ(w.renders().size(), 2u);
    EXPECT_EQ(w.state().cache.counts().entries, 2u);
    EXPECT_EQ(shown(w), 3u);
}

TEST(PreviewFrames, FramesUnderAnyOverrideAreNeitherReadNorStored) {
    const std::vector<std::function<void(engine::Engine&)>> overrides{
        [](engine::Engine& e) { e.transform_override = engine::TransformOverride{models::ClipId{1}, {}}; },
        [](engine::Engine& e) { e.set_look_override(engine::LookOverride{models::ClipId{1}, {}, {}}); },
        [](engine::Engine& e) { e.set_styles_override(engine::StylesOverride{models::ClipId{1}, {}}); },
        [](engine::Engine& e) {
            e.set_generator_override(engine::GeneratorOverride{models::ClipId{1}, models::generator::Effect{}});
        },
    };
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        SteppedWorker w;
        w.state().playhead = 100;
        w.send(command::FrameRequest{5});
        w.run();  // cached without an override
        overrides[i](w.engine());
        w.send(command::FrameRequest{5});
        w.run();
        w.send(command::FrameRequest{5});
        w.run();
        EXPECT_EQ(w.renders().size(), 3u) << "override " << i;
        EXPECT_EQ(w.state().cache.counts().entries, 1u) << "override " << i;
    }
}

TEST(PreviewFrames, CacheStatsAndClearAnswerWhatTheCacheHeld) {
    SteppedWorker w;
    auto ask = [&](auto make) {
        auto [reply, answer] = core::reply_channel<CacheCounts>();
        w.send(make(std::move(reply)));
        w.run();
        return answer.try_recv().value();
    };
    auto clear = [](core::ReplySender<CacheCounts> r) { return command::ClearPreviewCache{std::move(r), {}}; };
    auto stats = [](core::ReplySender<CacheCounts> r) { return command::PreviewCacheStats{std::move(r), {}}; };
    EXPECT_EQ(ask(clear), (CacheCounts{0, 0}));
    w.state().playhead = 100;
    w.send(command::FrameRequest{5});
    w.run();
    EXPECT_EQ(ask(stats), (CacheCounts{1, 1280 * 720 * 4}));
    EXPECT_EQ(ask(clear), (CacheCounts{1, 1280 * 720 * 4}));
    EXPECT_EQ(ask(stats), (CacheCounts{0, 0}));
}

TEST(PreviewFrames, AVerySlowCompositeDropsTheNextFrameToTheLowestTier) {
    LogCapture logs;
    SteppedWorker w;
    w.renderer->scripted_timings = {engine::StageTimings{50, 100, 300}};
    w.send(command::SetViewport{3840, 2160});
    w.run();
    w.renderer->scripted_timings = {engine::StageTimings{0, 1, 1}};
    w.send(command::FrameRequest{50});
    w.run();
    const auto posts = w.target->posts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].frame->width, 1440u);
    EXPECT_EQ(posts[0].frame->height, 816u);
    EXPECT_EQ(posts[1].frame->width, 1344u);
    EXPECT_EQ(posts[1].frame->height, 762u);
    const auto floored = logs.find("preview quality floored by a very slow composite");
    ASSERT_EQ(floored.size(), 1u);
    EXPECT_EQ(floored[0].fields.at("scaled_ms"), "400");
}

TEST(PreviewFrames, FailuresAreLoggedAndNothingIsShown) {
    {
        LogCapture logs;
        SteppedWorker w;
        w.renderer->fail_render = engine::RenderError{engine::RenderError::Compositor{"device lost"}};
        w.state().playhead = 100;
        w.send(command::FrameRequest{7});
        w.run();
        EXPECT_TRUE(w.target->posts().empty());
        const auto failed = logs.find("preview frame failed: compositor error: device lost");
        ASSERT_EQ(failed.size(), 1u) << (logs.events().empty() ? "" : logs.events().back().message);
        EXPECT_EQ(failed[0].level, spdlog::level::err);
        EXPECT_EQ(failed[0].target, kRenderTarget);
        EXPECT_EQ(failed[0].fields.at("tick"), "7");
        EXPECT_EQ(w.state().cache.counts().entries, 0u);
    }
    {
        LogCapture logs;
        SteppedWorker w;
        w.target->fail_with("event loop is gone");
        w.send(command::FrameRequest{7});
        w.run();
        const auto failed = logs.find("failed to deliver preview frame to UI: event loop is gone");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].level, spdlog::level::err);
    }
}

TEST(Dispatch, KindsWithoutAHandlerSaySoAndChangeNothing) {
    LogCapture logs;
    SteppedWorker w;
    w.send(command::AddTransition{"4", "fade"});
    const auto before = w.engine().revision();
    w.run();
    const auto lines = logs.find("AddTransition ignored: not built yet");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::err);
    EXPECT_EQ(lines[0].target, kDispatchTarget);
    EXPECT_EQ(w.engine().revision(), before);
}
