// The assistant's plans replayed through a stepped worker, with scripted tool
// calls that remap their ids and lower to engine actions.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "preview_worker/agent_bridge.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/plan_call.hpp"
#include "session_support.hpp"

using namespace tarvine;
using namespace tarvine::desktop::preview_worker;
using namespace tarvine::desktop::preview_worker::testing;
namespace act = tarvine::engine::action;

namespace {

constexpr core::Rational k24{24, 1};
// Placeholders no id of this process reaches.
constexpr std::uint64_t kTrackAlias = 900000;
constexpr std::uint64_t kClipAlias = 900001;

// A tool call whose ids are remapped like the assistant's and whose lowering
// the test scripts.
struct FakeCall final : PlanCall {
    using Lower = std::function<std::expected<engine::Action, std::string>(const FakeCall&)>;
    FakeCall(std::string t, std::uint64_t clip, std::uint64_t track, Lower l)
        : tool(std::move(t)), clip_id(clip), track_id(track), lower(std::move(l)) {}

    std::string tool;
    std::uint64_t clip_id = 0;
    std::uint64_t track_id = 0;
    Lower lower;

    void remap_ids(const IdMap& clips, const IdMap& tracks, const IdMap&) override {
        if (auto it = clips.find(clip_id); it != clips.end()) clip_id = it->second;
        if (auto it = tracks.find(track_id); it != tracks.end()) track_id = it->second;
    }
    std::string_view tool_name() const override { return tool; }
    std::optional<models::ClipId> clip() const override {
        if (clip_id == 0) return std::nullopt;
        return models::ClipId{clip_id};
    }
    std::expected<engine::Action, std::string> validate(const models::Project&) const override {
        return lower(*this);
    }
};

PlanStep step(FakeCall call, std::optional<PlanAlias> alias = std::nullopt) {
    return PlanStep{alias, make_plan_call<FakeCall>(std::move(call))};
}

PlanStep add_track(std::optional<PlanAlias> alias = std::nullopt) {
    return step(FakeCall{"add_track", 0, 0, [](const FakeCall&) -> std::expected<engine::Action, std::string> {
                    return act::AddTrack{models::TrackKind::Sticker, "ST", false, std::nullopt};
                }},
                alias);
}

PlanStep add_solid(std::uint64_t track, std::optional<PlanAlias> alias = std::nullopt) {
    return step(FakeCall{"add_generated", 0, track, [](const FakeCall& c) -> std::expected<engine::Action, std::string> {
                    return act::AddGenerated{models::generator::SolidColor{}, models::TrackId{c.track_id},
                                             core::TimeRange{{0, k24}, {10, k24}}};
                }},
                alias);
}

PlanStep move_clip(std::uint64_t clip, std::uint64_t track, std::int64_t start) {
    return step(FakeCall{"move_clip", clip, track, [start](const FakeCall& c) -> std::expected<engine::Action, std::string> {
        return act::MoveClip{models::ClipId{c.clip_id}, models::TrackId{c.track_id}, {start, k24}};
    }});
}

PlanStep rejected(std::string reason) {
    return step(FakeCall{"remove_clip", 0, 0, [reason](const FakeCall&) -> std::expected<engine::Action, std::string> {
        return std::unexpected(reason);
    }});
}

class AgentBridge : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine().reset_to_new_project()); }

    engine::Engine& engine() { return w.w.engine(); }
    std::size_t tracks() { return engine().project().timeline.order.size(); }
    models::TrackId main_track() { return *engine().project().timeline.main_track(); }
    std::size_t projections() {
        std::lock_guard lock(w.got->mutex);
        return std::exchange(w.got->projections, {}).size();
    }
    std::size_t undo_steps() {
        std::size_t n = 0;
        while (engine().undo()) ++n;
        return n;
    }

    std::expected<void, std::string> apply(std::vector<std::vector<PlanStep>> phases) {
        auto [reply, answer] = core::reply_channel<std::expected<void, std::string>>();
        w.w.send(command::ApplyAgentPlan{AgentPlan{std::move(phases)}, std::move(reply)});
        w.w.run();
        auto got = answer.try_recv();
        if (!got) throw std::runtime_error("no reply");
        return std::move(*got);
    }

    // The engine's text for a generated clip on a track that does not exist.
    std::string unknown_track_error() {
        auto scratch = engine::Engine::new_untitled(4, engine::fakes::RecordingRenderer::factory(
                                                           std::make_shared<engine::fakes::RendererLog>()));
        auto applied = scratch->apply(act::AddGenerated{models::generator::SolidColor{}, models::TrackId{kTrackAlias},
                                                        core::TimeRange{{0, k24}, {10, k24}}});
        return applied ? std::string("applied") : applied.error().message();
    }

    LogCapture logs;
    SessionWorker w;
};

}  // namespace

TEST(AgentBridgeText, FailureTexts) {
    struct Case {
        std::size_t phase, phases, step, steps;
        std::string want;
    };
    const Case cases[] = {
        {0, 1, 2, 4, "step 3/4: no — nothing was applied"},
        {0, 0, 0, 1, "step 1/1: no — nothing was applied"},
        {0, 2, 0, 3, "phase 1/2 step 1/3: no — nothing was applied"},
        {1, 3, 0, 2, "phase 2/3 step 1/2: no — phase 1 of 3 was applied and stays undoable"},
        {2, 3, 1, 2, "phase 3/3 step 2/2: no — phases 1\u20132 of 3 were applied and stay undoable"},
        {4, 7, 0, 1, "phase 5/7 step 1/1: no — phases 1\u20134 of 7 were applied and stay undoable"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(agent_bridge::failure_text(c.phase, c.phases, c.step, c.steps, "no"), c.want);
    }
}

TEST_F(AgentBridge, AnEmptyPlanSucceedsAndPublishes) {
    (void)projections();
    EXPECT_TRUE(apply({}));
    const auto applied = logs.find("agent plan applied");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].fields.at("steps"), "0");
    EXPECT_EQ(applied[0].fields.at("phases"), "0");
    EXPECT_EQ(applied[0].target, "tarvine_desktop::preview_worker::agent_bridge");
    EXPECT_EQ(projections(), 1u);
}

TEST_F(AgentBridge, AFailingStepRollsBackItsPhaseAndEarlierPhasesStay) {
    const std::string engine_error = unknown_track_error();
    struct Case {
        std::function<std::vector<std::vector<PlanStep>>()> plan;
        std::string reply;
        std::size_t phases_kept;
        std::size_t tracks_added;
    };
    const std::vector<Case> cases = {
        {[] {
             std::vector<std::vector<PlanStep>> p(1);
             p[0].push_back(add_track());
             p[0].push_back(add_track());
             p[0].push_back(rejected("clip 77 is not on the timeline"));
             p[0].push_back(add_track());
             return p;
         },
         "step 3/4: clip 77 is not on the timeline — nothing was applied", 0, 0},
        {[] {
             std::vector<std::vector<PlanStep>> p(3);
             p[0].push_back(add_track());
             p[0].push_back(add_track());
             p[1].push_back(rejected("no"));
             p[1].push_back(add_track());
             p[2].push_back(add_track());
             return p;
         },
         "phase 2/3 step 1/2: no — phase 1 of 3 was applied and stays undoable", 1, 2},
        {[] {
             std::vector<std::vector<PlanStep>> p(3);
             p[0].push_back(add_track());
             p[1].push_back(add_track());
             p[2].push_back(add_track());
             p[2].push_back(add_solid(kTrackAlias));
             return p;
         },
         "phase 3/3 step 2/2: " + engine_error + " — phases 1\u20132 of 3 were applied and stay undoable", 2, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine().reset_to_new_project());
        const std::size_t before = tracks();
        const auto replied = apply(c.plan());
        ASSERT_FALSE(replied);
        EXPECT_EQ(replied.error(), c.reply);
        EXPECT_EQ(tracks(), before + c.tracks_added) << c.reply;
        EXPECT_EQ(undo_steps(), c.phases_kept) << c.reply;
        EXPECT_EQ(tracks(), before);
    }
    EXPECT_TRUE(logs.find("agent plan applied").empty());
}

TEST_F(AgentBridge, AnOutcomeThatIsNoEditFailsTheStep) {
    const std::filesystem::path file = w.dir.path / "saved.tarvine";
    std::vector<std::vector<PlanStep>> plan(1);
    plan[0].push_back(step(FakeCall{"save", 0, 0, [file](const FakeCall&) -> std::expected<engine::Action, std::string> {
        return act::SaveProject{file};
    }}));
    const auto replied = apply(std::move(plan));
    ASSERT_FALSE(replied);
    EXPECT_EQ(replied.error(), "step 1/1: unexpected engine outcome Saved — nothing was applied");
}

TEST_F(AgentBridge, PlaceholdersTieLaterStepsToWhatEarlierOnesCreated) {
    const std::size_t before = tracks();
    (void)projections();
    std::vector<std::vector<PlanStep>> plan(3);
    plan[0].push_back(add_track(PlanAlias{AliasKind::Track, kTrackAlias}));
    plan[1].push_back(add_solid(kTrackAlias, PlanAlias{AliasKind::Clip, kClipAlias}));
    plan[2].push_back(move_clip(kClipAlias, kTrackAlias, 20));
    const auto replied = apply(std::move(plan));
    ASSERT_TRUE(replied) << replied.error();

    const models::Timeline& tl = engine().project().timeline;
    ASSERT_EQ(tl.order.size(), before + 1);
    const models::TrackId added = tl.order.back() == main_track() ? tl.order.front() : tl.order.back();
    const models::Track* track = tl.track(added);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->clips.size(), 1u);
    EXPECT_EQ(track->clips.begin()->second.timeline.start.value, 20);
    EXPECT_EQ(projections(), 4u);  // after every step, and at the end
    const auto applied = logs.find("agent plan applied");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].fields.at("steps"), "3");
    EXPECT_EQ(applied[0].fields.at("phases"), "3");
    EXPECT_EQ(undo_steps(), 3u);
}

TEST_F(AgentBridge, AnAliasOfAnotherKindRecordsNothing) {
    std::vector<std::vector<PlanStep>> plan(1);
    plan[0].push_back(add_track(PlanAlias{AliasKind::Clip, kTrackAlias}));
    plan[0].push_back(add_solid(kTrackAlias));
    const auto replied = apply(std::move(plan));
    ASSERT_FALSE(replied);
    EXPECT_EQ(replied.error(), "step 2/2: " + unknown_track_error() + " — nothing was applied");
}

TEST_F(AgentBridge, AMoveThatEmptiesATrackRemovesItInTheSameUndoStep) {
    auto from = edit_helpers::ensure_track(engine(), models::TrackKind::Sticker, 0);
    auto to = edit_helpers::ensure_track(engine(), models::TrackKind::Sticker, 0);
    ASSERT_TRUE(from && to);
    auto clip = edit_helpers::add_clip(engine(), *from, models::Generator(models::generator::SolidColor{}), 10, 0);
    ASSERT_TRUE(clip) << clip.error();
    const std::size_t before = tracks();

    std::vector<std::vector<PlanStep>> plan(1);
    plan[0].push_back(move_clip(clip->value, to->value, 0));
    const auto replied = apply(std::move(plan));
    ASSERT_TRUE(replied) << replied.error();
    EXPECT_EQ(tracks(), before - 1);
    EXPECT_EQ(engine().project().timeline.track(*from), nullptr);
    EXPECT_EQ(engine().project().timeline.track_of_clip(*clip), *to);

    ASSERT_TRUE(engine().undo());
    EXPECT_EQ(engine().project().timeline.track_of_clip(*clip), *from);
}
