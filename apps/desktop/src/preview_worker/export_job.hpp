#pragma once

// Exports of the open project: a snapshot rendered to an MP4 file on the
// "tarvine-export" thread while the worker goes on serving edits. The worker
// and the export thread share only the two flags; the snapshot, the export's
// renderer and its encoder belong to the export thread alone.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "preview_worker/clock.hpp"
#include "preview_worker/command.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine {
class Engine;
}

namespace tarvine::desktop::preview_worker {

struct ExportFlags;

// `export` is a keyword, hence the underscore.
namespace export_ {

inline constexpr std::string_view kExportTarget = "tarvine_desktop::preview_worker::export";

// Frame size and rate of the file an export writes.
struct ExportOutput {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    core::Rational frame_rate;
    bool operator==(const ExportOutput&) const = default;
};

// The output for a canvas of `canvas` pixels and the timeline's rate: a
// requested height scales the width to keep the canvas' aspect ratio, a
// requested rate above 0 becomes rate/1, and each side is made even and at
// least 2.
[[nodiscard]] ExportOutput output_for(std::pair<std::uint32_t, std::uint32_t> canvas,
                                      core::Rational timeline_rate, const ExportSettings& request);

// Called with (frames done, frames total); false stops the export.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// One whole export on the calling thread, with a renderer of its own: the
// frames written, or the render error (ExportCancelled once `progress` said
// stop). Writes into a staging file and replaces the destination only on
// success.
using ExportRunner = std::function<std::expected<std::uint64_t, engine::RenderError>(
    const models::Project& project, const std::filesystem::path& destination, const ExportOutput& output,
    const Progress& progress)>;

// Starts a thread running `body`; the system's error text when it cannot.
using ThreadStarter = std::function<std::expected<std::thread, std::string>(std::function<void()> body)>;

// A std::thread named "tarvine-export".
[[nodiscard]] ThreadStarter named_thread_starter();

// The one "tarvine-export" thread. The worker starts jobs in it and never
// waits for them; program start-up holds a copy and joins at exit.
class ExportThread {
public:
    explicit ExportThread(ThreadStarter starter = named_thread_starter()) : starter_(std::move(starter)) {}
    // Joins: an export is never cut off halfway through its file.
    ~ExportThread();
    ExportThread(const ExportThread&) = delete;
    ExportThread& operator=(const ExportThread&) = delete;

    // Joins the previous thread (only ever started again once that job has
    // posted its end, so this does not wait on an export) and starts `body`.
    std::expected<void, std::string> start(std::function<void()> body);

    // Waits until the last started export has ended. For the program's
    // exit; send CancelExport first to end a running export early.
    void join();

private:
    std::mutex mutex_;
    ThreadStarter starter_;
    std::thread thread_;
};

// What the worker holds for exports.
struct ExportContext {
    ExportRunner runner;
    std::shared_ptr<ExportThread> thread = std::make_shared<ExportThread>();
    std::shared_ptr<Clock> clock;
};

// Takes the Export command: refuses while a job runs, or when the
// destination is the open project's own file; otherwise copies the project,
// posts the accepted state and starts the job.
void start_export(engine::Engine& engine, const WorkerLinks& links, const std::shared_ptr<ExportFlags>& flags,
                  const ExportContext& context, ExportSettings request);

// Posts the state to the export dialog; a post that cannot be delivered is
// logged and changes nothing else.
void publish_export_state(const std::shared_ptr<ExportUi>& ui, ExportState state);

// The throttled progress of one job, as the pipeline calls it.
class ProgressGate {
public:
    ProgressGate(std::shared_ptr<ExportFlags> flags, std::shared_ptr<ExportUi> ui, std::shared_ptr<Clock> clock)
        : flags_(std::move(flags)), ui_(std::move(ui)), clock_(std::move(clock)) {}

    // False once cancel is set. Posts the first call and every call with
    // done == total, others at most once per 100 ms.
    bool operator()(std::uint64_t done, std::uint64_t total);

private:
    std::shared_ptr<ExportFlags> flags_;
    std::shared_ptr<ExportUi> ui_;
    std::shared_ptr<Clock> clock_;
    bool posted_ = false;
    Instant last_post_{};
};

// Everything the export thread takes with it.
struct ExportJob {
    std::filesystem::path destination;
    ExportOutput output;
    models::Project project;
    std::shared_ptr<ExportUi> ui;
    std::shared_ptr<ExportFlags> flags;
    ExportRunner runner;
    std::shared_ptr<Clock> clock;
};

// The body of the export thread: runs the export, posts its one final
// state, then clears `running`.
void run_job(ExportJob job);

}  // namespace export_
}  // namespace tarvine::desktop::preview_worker
