#pragma once

// The assistant's thread as the engine session starts it, and what the
// assistant panel's callbacks hold of it.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine_session/download_cache.hpp"
#include "engine_session/worker_thread.hpp"
#include "preview_worker/handle.hpp"
#include "tarvine/core/channel.hpp"
#include "tarvine/storage/shared_layout.hpp"
#include "ui_contract/thread_weak.hpp"

namespace tarvine::jobs {
class JobRegistry;
}

namespace tarvine::desktop::ui_contract {
class MainWindow;
class AssistantGlobal;
}  // namespace tarvine::desktop::ui_contract

namespace tarvine::desktop {

// Whether a cache operation runs, and whether cache operations are off
// until restart; shared by every copy of the context.
struct CacheOpsFlags {
    std::atomic<bool> running{false};
    std::atomic<bool> unavailable{false};
};

// What the settings screen's cache operations and the assistant's system
// tools work with. Copies share the layout, the download cache and the
// flags.
struct CacheOpsContext {
    preview_worker::PreviewHandle preview;
    std::shared_ptr<storage::SharedStorageLayout> layout;
    std::thread::id ui_thread;
    ui_contract::ThreadWeak<ui_contract::MainWindow> window;
    std::shared_ptr<engine_session::DownloadCache> download_cache;
    std::shared_ptr<CacheOpsFlags> flags = std::make_shared<CacheOpsFlags>();
};

namespace agent {

struct AgentPrompt {
    std::string text;
    double in_seconds = 0;
    std::optional<double> out_seconds;
    std::vector<std::uint64_t> selected_clip_ids;
    double playhead_seconds = 0;
    bool preview_before_apply = true;
};

namespace cmd {
struct Prompt {
    AgentPrompt prompt;
};
struct ApplyPlan {};
struct DiscardPlan {};
struct NewChat {};
struct OpenChat {
    std::string chat;
};
// The open project's file, none while it has no file. Sent once right
// after the thread starts, so it is the thread's first command.
struct SyncProject {
    std::optional<std::string> project_path;
};
}  // namespace cmd

using AgentCommand =
    std::variant<cmd::NewChat, cmd::Prompt, cmd::ApplyPlan, cmd::DiscardPlan, cmd::OpenChat, cmd::SyncProject>;

[[nodiscard]] std::string_view command_name(const AgentCommand& command);

struct ToolApprovalReply {
    std::uint64_t request_id = 0;
    bool declined = false;
};

// Cheap to copy; every copy reaches the same thread.
struct AgentHandle {
    core::Sender<AgentCommand> commands;
    core::Sender<ToolApprovalReply> approvals;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<std::uint64_t>> pending_approval;
};

struct SpawnedAgent {
    AgentHandle handle;
    engine_session::WorkerThread thread;
};

// Starts "tarvine-agent". Until the assistant's session exists the thread
// logs each command it takes (DEBUG "agent command received", `command`)
// and answers none.
std::expected<SpawnedAgent, std::string> spawn_agent_thread(
    preview_worker::PreviewHandle preview, ui_contract::ThreadWeak<ui_contract::AssistantGlobal> assistant,
    ui_contract::ThreadWeak<ui_contract::MainWindow> window, CacheOpsContext cache_ops,
    std::shared_ptr<jobs::JobRegistry> jobs);

}  // namespace agent
}  // namespace tarvine::desktop
