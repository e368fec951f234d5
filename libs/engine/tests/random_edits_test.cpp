// Long random sequences of clip and track actions, valid and invalid, with
// random undo, redo and history groups in between. Whatever happens, a
// refused action changes nothing, every transition joins clips that meet,
// undoing everything gives the start back and redoing everything the end.

#include <gtest/gtest.h>

#include <random>

#include "edit_fixture.hpp"
#include "tarvine/models/generator.hpp"

using namespace tarvine;
using namespace tarvine::engine;
using namespace tarvine::engine::test;
using models::ClipId;
using models::TrackId;
namespace pt = models::param_target;

namespace {

class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : rng_(seed) {
        // Deep enough that no entry of the run falls off the stacks.
        engine_.replace_project(fixture_.engine.project());
    }

    Engine& engine() { return engine_; }

    // One step: mostly an action, sometimes undo, redo or a history group.
    void step() {
        const int roll = pick(0, 99);
        if (roll < 6) {
            engine_.undo();
        } else if (roll < 10) {
            engine_.redo();
        } else if (roll < 13 && !engine_.history().group_open()) {
            engine_.begin_history_group();
        } else if (roll < 16 && engine_.history().group_open()) {
            engine_.commit_history_group();
        } else {
            apply_one();
        }
        expect_consistent();
    }

    void finish() {
        if (engine_.history().group_open()) {
            engine_.commit_history_group();
        }
    }

    int refused = 0;
    int applied = 0;

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }
    const models::Project& project() { return engine_.project(); }

    ClipId any_clip() {
        std::vector<ClipId> ids;
        for (const auto& [id, track] : project().timeline.clip_index) {
            ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        if (ids.empty() || chance(5)) {
            return ClipId{999999};
        }
        return ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
    }

    TrackId any_track() {
        const auto& order = project().timeline.order;
        if (order.empty() || chance(5)) {
            return TrackId{999999};
        }
        return order[static_cast<std::size_t>(pick(0, static_cast<int>(order.size()) - 1))];
    }

    // Mostly a clip that another clip of its track starts right after, so
    // transitions are common enough for the guard to matter.
    ClipId abutting_clip() {
        std::vector<ClipId> ids;
        for (const TrackId tid : project().timeline.order) {
            const models::Track& t = *project().timeline.track(tid);
            for (const auto& [id, clip] : t.clips) {
                for (const auto& [other_id, other] : t.clips) {
                    if (other.timeline.start.value == clip.timeline.start.value + clip.timeline.duration.value) {
                        ids.push_back(id);
                    }
                }
            }
        }
        std::sort(ids.begin(), ids.end());
        if (ids.empty() || chance(20)) {
            return any_clip();
        }
        return ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
    }

    // Mostly the left clip of a transition.
    ClipId transition_clip() {
        std::vector<ClipId> ids;
        for (const TrackId tid : project().timeline.order) {
            for (const auto& t : project().timeline.track(tid)->transitions) {
                ids.push_back(t.left);
            }
        }
        if (ids.empty() || chance(40)) {
            return any_clip();
        }
        return ids[static_cast<std::size_t>(pick(0, static_cast<int>(ids.size()) - 1))];
    }

    core::RationalTime when() { return t30(pick(-10, 700)); }

    // Mostly a time inside the clip (its last tick included), else anywhere.
    core::RationalTime inside(ClipId id) {
        const models::Clip* c = project().clip(id);
        if (c == nullptr || chance(15)) {
            return when();
        }
        return t30(c->timeline.start.value + pick(0, static_cast<int>(c->timeline.duration.value) - 1));
    }

    Action random_action() {
        const models::TrackId video = fixture_.video;
        switch (pick(0, 31)) {
            case 0: return action::AddClip{any_track(), fixture_.movie, r30(pick(0, 250), pick(1, 80)), when()};
            case 1:
                return action::AddGenerated{models::Generator{models::generator::Text{"t", {}}}, any_track(),
                                            r30(pick(0, 600), pick(1, 90))};
            case 2: return action::DuplicateClip{any_clip(), any_track(), when()};
            case 3: return action::RemoveClip{any_clip()};
            case 4: return action::MoveClip{transition_clip(), chance(60) ? video : any_track(), when()};
            case 5:
            case 6: {
                const ClipId id = transition_clip();
                const models::Clip* c = project().clip(id);
                const std::int64_t at = c != nullptr && chance(85)
                                            ? c->timeline.start.value + pick(0, static_cast<int>(c->timeline.duration.value))
                                            : pick(0, 700);
                return action::SplitClip{id, t30(at)};
            }
            case 7: {
                std::optional<models::Param<float>> curve;
                if (chance(70)) {
                    curve = models::Param<float>::keyframed(
                        {models::Keyframe<float>{0, pick(5, 30) / 10.0F}, models::Keyframe<float>{1000, pick(5, 30) / 10.0F}});
                }
                return action::SetSpeedCurve{transition_clip(), curve};
            }
            case 8: {
                std::vector<ClipId> ids;
                for (int i = pick(0, 3); i > 0; --i) {
                    ids.push_back(any_clip());
                }
                return action::LinkClips{ids};
            }
            case 9: return action::UnlinkClips{{any_clip()}};
            case 10: return action::RippleDelete{any_clip()};
            case 11: return action::ShiftClips{chance(70) ? video : any_track(), when(), t30(pick(-60, 60))};
            case 12:
                return action::AddTrack{static_cast<models::TrackKind>(pick(0, 6)), "New", chance(20),
                                        chance(50) ? std::optional<std::size_t>(pick(0, 9)) : std::nullopt};
            case 13: return chance(30) ? Action{action::RemoveTrack{any_track()}} : Action{action::SetTrackName{any_track(), "n"}};
            case 14: return action::MoveTrack{any_track(), static_cast<std::size_t>(pick(0, 8))};
            case 15: return action::SetTrackMuted{any_track(), chance(50)};
            case 16: return action::SetTrackLocked{any_track(), chance(50)};
            case 17: return action::SetClipSpeed{transition_clip(), {pick(0, 3), pick(1, 3)}, chance(30)};
            case 18: {
                const ClipId id = transition_clip();
                const models::Clip* c = project().clip(id);
                const std::int64_t start = c != nullptr ? c->timeline.start.value + pick(-20, 20) : pick(0, 500);
                const std::int64_t dur = c != nullptr ? c->timeline.duration.value + pick(-30, 20) : pick(0, 60);
                return action::TrimClip{id, r30(start, dur)};
            }
            case 19: return action::SetClipAudio{any_clip(), chance(50) ? std::optional<float>(pick(0, 12)) : std::nullopt, t30(pick(0, 20)), t30(pick(0, 20))};
            case 20: {
                const ClipId id = any_clip();
                return action::SetParamKeyframe{id, pt::Opacity{}, inside(id), pick(0, 10) / 10.0F, {}, std::nullopt};
            }
            case 21: return action::SetParamConstant{any_clip(), pt::Rotation{}, static_cast<float>(pick(-180, 180))};
            case 22: {
                // An existing keyframe when there is one.
                const ClipId id = any_clip();
                const models::Clip* c = project().clip(id);
                const auto* keys = c != nullptr ? c->transform.opacity.keyframes() : nullptr;
                if (keys != nullptr && chance(80)) {
                    const auto& k = (*keys)[static_cast<std::size_t>(pick(0, static_cast<int>(keys->size()) - 1))];
                    return action::RemoveParamKeyframe{id, pt::Opacity{}, t30(c->timeline.start.value + k.tick)};
                }
                return action::RemoveParamKeyframe{id, pt::Opacity{}, inside(id)};
            }
            case 23: return action::AddEffect{any_clip(), chance(80) ? "glow" : "nope"};
            case 24: return action::RemoveEffect{any_clip(), static_cast<std::uint64_t>(pick(0, 2))};
            case 25:
                return action::MoveEffect{any_clip(), static_cast<std::uint64_t>(pick(0, 2)), static_cast<std::uint64_t>(pick(0, 2))};
            case 26: return action::SetEffectParam{any_clip(), static_cast<std::uint32_t>(pick(0, 1)), static_cast<std::uint64_t>(pick(0, 2)), pick(0, 10) / 10.0F};
            case 27:
            case 28: return action::AddTransition{abutting_clip(), chance(90) ? "crossfade" : "nope"};
            case 29: return action::RemoveTransition{any_clip()};
            case 30: return action::ClearBeats{any_clip()};
            default: return action::SetClipCrop{any_clip(), {0.1F, 0.1F, pick(0, 9) / 10.0F, 0.5F}, chance(50), false, std::nullopt};
        }
    }

    void apply_one() {
        Action act = random_action();
        const std::string name(kind_name(act));
        const models::Project before = project();
        const std::size_t undo = engine_.history().undo_len();
        const std::size_t group = engine_.history().group_len();
        auto out = engine_.apply(std::move(act));
        if (!out) {
            ++refused;
            ASSERT_TRUE(project() == before) << name << " failed (" << out.error().message()
                                             << ") and changed the project";
            EXPECT_EQ(engine_.history().undo_len(), undo) << name;
            EXPECT_EQ(engine_.history().group_len(), group) << name;
        } else {
            ++applied;
        }
    }

    // Transitions join clips that meet, and the clip index names every clip.
    void expect_consistent() {
        models::Timeline copy = project().timeline;
        ASSERT_FALSE(copy.prune_invalid_transitions()) << "a transition outlived its cut";
        std::size_t clips = 0;
        for (const auto& [id, track] : project().timeline.tracks) {
            clips += track.clips.size();
            for (const auto& [cid, clip] : track.clips) {
                const auto it = project().timeline.clip_index.find(cid);
                ASSERT_TRUE(it != project().timeline.clip_index.end() && it->second == id);
            }
        }
        ASSERT_EQ(clips, project().timeline.clip_index.size());
    }

    std::mt19937 rng_;
    EditFixture fixture_;
    std::shared_ptr<fakes::RendererLog> renderer_ = std::make_shared<fakes::RendererLog>();
    Engine engine_ = Engine::new_untitled(100000, fakes::RecordingRenderer::factory(renderer_)).value();
};

}  // namespace

TEST(RandomEdits, UndoAllGivesTheStartAndRedoAllTheEnd) {
    for (const unsigned seed : {1u, 7u, 2024u, 99991u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomEdits run(seed);
        const models::Project start = run.engine().project();
        for (int i = 0; i < 600 && !::testing::Test::HasFatalFailure(); ++i) {
            run.step();
        }
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        run.finish();
        // Enough of both kinds for the run to mean something.
        EXPECT_GT(run.applied, 150);
        EXPECT_GT(run.refused, 50);
        const models::Project end = run.engine().project();
        std::size_t undone = 0;
        while (run.engine().undo()) {
            ++undone;
        }
        EXPECT_EQ(run.engine().history().undo_len(), 0u);
        EXPECT_TRUE(run.engine().project() == start) << "undo-all after " << undone << " steps";
        while (run.engine().redo()) {
        }
        EXPECT_TRUE(run.engine().project() == end) << "redo-all";
    }
}

namespace {

template <std::size_t... I>
std::vector<Action> every_edit_kind(std::index_sequence<I...>) {
    return {Action{std::in_place_index<I>}...};
}

}  // namespace

TEST(RandomEdits, EveryEditKindReachesAHandler) {
    for (const Action& act : every_edit_kind(std::make_index_sequence<kEditKinds>{})) {
        EditFixture f;
        auto out = f.engine.apply(act);
        if (!out) {
            EXPECT_EQ(out.error().message().find("is not built yet"), std::string::npos)
                << kind_name(act) << ": " << out.error().message();
        }
    }
}
