#include "preview_worker/agent_bridge.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/plan_call.hpp"
#include "preview_worker/publish.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker {

void PlanCallDelete::operator()(PlanCall* call) const { delete call; }

namespace agent_bridge {
namespace {

// Tools that take a clip off its track: the track may be left empty.
constexpr std::array<std::string_view, 3> kClipLeavingTools{"move_clip", "remove_clip", "ripple_delete"};

struct AliasMaps {
    IdMap clips;
    IdMap tracks;
    IdMap markers;
};

// Records what the step created under its placeholder, when the kinds agree.
void record_alias(AliasMaps& maps, const PlanAlias& alias, const models::ProjectChange& change) {
    namespace pc = models::project_change;
    if (const auto* c = std::get_if<pc::Created>(&change); c != nullptr && alias.kind == AliasKind::Clip) {
        maps.clips[alias.placeholder] = c->clip.value;
    } else if (const auto* t = std::get_if<pc::CreatedTrack>(&change); t != nullptr && alias.kind == AliasKind::Track) {
        maps.tracks[alias.placeholder] = t->track.value;
    } else if (const auto* m = std::get_if<pc::CreatedMarker>(&change);
               m != nullptr && alias.kind == AliasKind::Marker) {
        maps.markers[alias.placeholder] = m->marker.value;
    }
}

// One step applied inside the open group; the reason when it fails.
std::expected<void, std::string> apply_step(engine::Engine& engine, PlanStep& step, AliasMaps& maps,
                                            std::vector<models::TrackId>& touched) {
    if (!step.call) return std::unexpected(std::string("the step holds no tool call"));
    PlanCall& call = *step.call;
    call.remap_ids(maps.clips, maps.tracks, maps.markers);
    std::optional<models::TrackId> source;
    if (std::ranges::find(kClipLeavingTools, call.tool_name()) != kClipLeavingTools.end()) {
        if (const auto clip = call.clip()) source = engine.project().timeline.track_of_clip(*clip);
    }
    auto action = call.validate(engine.project());
    if (!action) return std::unexpected(std::move(action.error()));
    auto applied = engine.apply(std::move(*action));
    if (!applied) return std::unexpected(applied.error().message());
    const auto* edited = std::get_if<engine::outcome::Edited>(&*applied);
    if (edited == nullptr) return std::unexpected("unexpected engine outcome " + engine::debug_string(*applied));
    if (source) touched.push_back(*source);
    if (step.alias) record_alias(maps, *step.alias, edited->change);
    return {};
}

}  // namespace

std::string failure_text(std::size_t phase, std::size_t phases, std::size_t step, std::size_t steps,
                         std::string_view reason) {
    std::string label = fmt::format("step {}/{}", step + 1, steps);
    if (phases >= 2) label = fmt::format("phase {}/{} {}", phase + 1, phases, label);
    std::string summary;
    if (phase == 0) {
        summary = "nothing was applied";
    } else if (phase == 1) {
        summary = fmt::format("phase 1 of {} was applied and stays undoable", phases);
    } else {
        summary = fmt::format("phases 1\u2013{} of {} were applied and stay undoable", phase, phases);
    }
    return fmt::format("{}: {} \u2014 {}", label, reason, summary);
}

std::expected<void, std::string> apply_agent_plan(engine::Engine& engine, AgentPlan plan, const WorkerLinks& links) {
    AliasMaps maps;
    std::size_t total = 0;
    const std::size_t phases = plan.phases.size();
    for (std::size_t a = 0; a < phases; ++a) {
        auto& steps = plan.phases[a];
        std::vector<models::TrackId> touched;
        engine.begin_history_group();
        for (std::size_t c = 0; c < steps.size(); ++c) {
            if (auto done = apply_step(engine, steps[c], maps, touched); !done) {
                engine.rollback_history_group();
                publish::publish_projection(engine, links);
                return std::unexpected(failure_text(a, phases, c, steps.size(), done.error()));
            }
            publish::publish_projection(engine, links);
        }
        std::ranges::sort(touched);
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (const models::TrackId track : touched) edit_helpers::remove_emptied_track(engine, track);
        engine.commit_history_group();
        total += steps.size();
    }
    log_event(kAgentBridgeTarget, spdlog::level::info, "agent plan applied",
              {{"steps", std::to_string(total)}, {"phases", std::to_string(phases)}});
    publish::publish_projection(engine, links);
    return {};
}

}  // namespace agent_bridge
}  // namespace tarvine::desktop::preview_worker
