#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "preview_worker/command.hpp"
#include "preview_worker/links.hpp"

namespace tarvine::engine {
class Engine;
}

// The assistant's staged plans, replayed on the live project.
namespace tarvine::desktop::preview_worker::agent_bridge {

inline constexpr std::string_view kAgentBridgeTarget = "tarvine_desktop::preview_worker::agent_bridge";

// Replays the plan step by step, each phase one undo step, tying later
// steps to what earlier ones created through the plan's placeholders, and
// publishes after every step. A failing step rolls its phase back (earlier
// phases stay) and answers what failed and what stays applied.
std::expected<void, std::string> apply_agent_plan(engine::Engine& engine, AgentPlan plan, const WorkerLinks& links);

// "phase 2/3 step 1/2: {reason} — phase 1 of 3 was applied and stays undoable"
// for a failure at step `step` of `steps` in phase `phase` of `phases`
// (both counted from 0).
[[nodiscard]] std::string failure_text(std::size_t phase, std::size_t phases, std::size_t step, std::size_t steps,
                                       std::string_view reason);

}  // namespace tarvine::desktop::preview_worker::agent_bridge
