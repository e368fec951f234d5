#pragma once

// Everything that runs beside the UI thread: the audio output, the preview
// worker and the library, catalogue and assistant workers, started in a
// fixed order on the UI thread and stopped in the reverse order when the
// event loop has returned.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/output_device.hpp"
#include "engine_session/agent_thread.hpp"
#include "engine_session/download_cache.hpp"
#include "engine_session/library_workers.hpp"
#include "engine_session/playback_gate.hpp"
#include "engine_session/worker_thread.hpp"
#include "preview_worker/handle.hpp"
#include "preview_worker/worker_state.hpp"
#include "tarvine/engine/renderer.hpp"

namespace tarvine::jobs {
class JobRegistry;
}

namespace tarvine::desktop::ui_contract {
class MainWindow;
class TimelineGlobal;
}  // namespace tarvine::desktop::ui_contract

namespace tarvine::desktop::engine_session {

// What tests and benchmarks replace; the program uses the defaults.
struct StartOptions {
    // The renderer of the preview worker's engine; the Vulkan renderer when
    // empty.
    engine::RendererFactory renderer_factory;
    // Where the saved drafts live; the application-data folder's
    // "projects" when empty.
    std::filesystem::path drafts_root;
    // Opens the audio output; the default device with the export's mixdown
    // when empty.
    std::function<audio::OpenedOutput()> open_audio;
};

class EngineSession {
public:
    // How long quitting waits for the last save, for a running export to
    // cancel, and for each worker to stop.
    static constexpr std::chrono::milliseconds kSaveWait{5000};
    static constexpr std::chrono::milliseconds kExportWait{5000};
    static constexpr std::chrono::milliseconds kStopWait{2000};

    struct Parts;

    explicit EngineSession(std::unique_ptr<Parts> parts);
    EngineSession(EngineSession&&) noexcept;
    EngineSession& operator=(EngineSession&&) noexcept;
    // Runs stop() when it has not run.
    ~EngineSession();

    // On the UI thread, after the event loop has returned: saves a project
    // that has a file, cancels a running export, then stops every worker
    // this session started, the last started first. Runs once.
    void stop();

    [[nodiscard]] const preview_worker::PreviewHandle& preview() const;
    [[nodiscard]] const std::shared_ptr<DownloadCache>& download_cache() const;
    [[nodiscard]] const std::shared_ptr<PlaybackGate>& gate() const;
    [[nodiscard]] const audio::AudioHandle& audio() const;
    [[nodiscard]] const CacheOpsContext& cache_ops() const;
    [[nodiscard]] const agent::AgentHandle& agent() const;

private:
    std::unique_ptr<Parts> parts_;
};

// Builds the session on the UI thread (step by step, in the order the
// workers depend on each other). A failed step stops what was started and
// answers its one-line error.
std::expected<EngineSession, std::string> start(ui_contract::MainWindow& window,
                                                std::shared_ptr<storage::SharedStorageLayout> layout,
                                                std::uint64_t download_quota_bytes,
                                                std::shared_ptr<jobs::JobRegistry> jobs,
                                                StartOptions options = {});

}  // namespace tarvine::desktop::engine_session
