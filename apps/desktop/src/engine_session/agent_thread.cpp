#include "engine_session/agent_thread.hpp"

#include "engine_session/log.hpp"
#include "tarvine/core/overloaded.hpp"

namespace tarvine::desktop::agent {

std::string_view command_name(const AgentCommand& command) {
    return std::visit(overloaded{
                          [](const cmd::NewChat&) { return std::string_view("NewChat"); },
                          [](const cmd::Prompt&) { return std::string_view("Prompt"); },
                          [](const cmd::ApplyPlan&) { return std::string_view("ApplyPlan"); },
                          [](const cmd::DiscardPlan&) { return std::string_view("DiscardPlan"); },
                          [](const cmd::OpenChat&) { return std::string_view("OpenChat"); },
                          [](const cmd::SyncProject&) { return std::string_view("SyncProject"); },
                      },
                      command);
}

std::expected<SpawnedAgent, std::string> spawn_agent_thread(
    preview_worker::PreviewHandle preview, ui_contract::ThreadWeak<ui_contract::AssistantGlobal>,
    ui_contract::ThreadWeak<ui_contract::MainWindow>, CacheOpsContext cache_ops,
    std::shared_ptr<jobs::JobRegistry> jobs) {
    auto [commands_tx, commands_rx] = core::unbounded_channel<AgentCommand>();
    auto [approvals_tx, approvals_rx] = core::unbounded_channel<ToolApprovalReply>();
    auto thread = engine_session::WorkerThread::start(
        "tarvine-agent", [commands = std::move(commands_rx), approvals = std::move(approvals_rx),
                          preview = std::move(preview), cache_ops = std::move(cache_ops),
                          jobs = std::move(jobs)](std::stop_token stop) mutable {
            while (!stop.stop_requested()) {
                auto command = commands.recv();
                if (!command || stop.stop_requested()) return;
                engine_session::log_event(spdlog::level::debug, "agent command received",
                                          {{"command", std::string(command_name(*command))}});
            }
        });
    if (!thread) return std::unexpected(thread.error());
    return SpawnedAgent{AgentHandle{std::move(commands_tx), std::move(approvals_tx),
                                    std::make_shared<std::atomic<bool>>(false),
                                    std::make_shared<std::atomic<std::uint64_t>>(0)},
                        std::move(*thread)};
}

}  // namespace tarvine::desktop::agent
