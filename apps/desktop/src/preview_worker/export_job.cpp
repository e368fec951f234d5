#include "preview_worker/export_job.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "preview_worker/log.hpp"
#include "preview_worker/worker_state.hpp"
#include "tarvine/engine/engine.hpp"

namespace tarvine::desktop::preview_worker::export_ {
namespace {

using namespace std::chrono_literals;

constexpr auto kProgressInterval = 100ms;

std::uint32_t even(std::uint32_t v) {
    v &= ~1U;
    return v < 2 ? 2U : v;
}

ExportState failed_state(std::string message) {
    ExportState s;
    s.failed = true;
    s.message = std::move(message);
    return s;
}

ExportState progress_state(std::uint64_t done, std::uint64_t total) {
    ExportState s;
    s.running = true;
    s.frames_done = done;
    s.frames_total = total;
    s.progress = total == 0 ? 0.0f : std::min(1.0f, static_cast<float>(static_cast<double>(done) / total));
    return s;
}

// The same file, followed through links: an export over the open project's
// own file would replace the project with a video.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ExportOutput output_for(std::pair<std::uint32_t, std::uint32_t> canvas, core::Rational timeline_rate,
                        const ExportSettings& request) {
    ExportOutput out{canvas.first, canvas.second, timeline_rate};
    if (request.height && *request.height != 0 && canvas.second != 0) {
        const std::uint64_t h = canvas.second;
        const std::uint64_t w = (static_cast<std::uint64_t>(canvas.first) * *request.height + h / 2) / h;
        out.width = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(w, 2, UINT32_MAX));
        out.height = *request.height;
    }
    if (request.fps && *request.fps > 0) out.frame_rate = core::Rational{*request.fps, 1};
    out.width = even(out.width);
    out.height = even(out.height);
    return out;
}

ThreadStarter named_thread_starter() {
    return [](std::function<void()> body) -> std::expected<std::thread, std::string> {
        try {
            return std::thread([body = std::move(body)] {
                pthread_setname_np(pthread_self(), "tarvine-export");
                body();
            });
        } catch (const std::system_error& e) {
            return std::unexpected(std::string(e.what()));
        }
    };
}

ExportThread::~ExportThread() { join(); }

std::expected<void, std::string> ExportThread::start(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
    auto started = starter_(std::move(body));
    if (!started) return std::unexpected(std::move(started.error()));
    thread_ = std::move(*started);
    return {};
}

void ExportThread::join() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
}

void publish_export_state(const std::shared_ptr<ExportUi>& ui, ExportState state) {
    if (!ui) return;
    if (auto posted = ui->post_export_state(std::move(state)); !posted) {
        log_event(kExportTarget, spdlog::level::err,
                  fmt::format("failed to publish export state to UI: {}", posted.error()));
    }
}

bool ProgressGate::operator()(std::uint64_t done, std::uint64_t total) {
    if (flags_->cancel.load()) return false;
    const Instant now = clock_->now();
    if (done != total && posted_ && now - last_post_ < kProgressInterval) return true;
    posted_ = true;
    last_post_ = now;
    publish_export_state(ui_, progress_state(done, total));
    return true;
}

void start_export(engine::Engine& engine, const WorkerLinks& links, const std::shared_ptr<ExportFlags>& flags,
                  const ExportContext& context, ExportSettings request) {
    if (flags->running.exchange(true)) {
        log_event(kExportTarget, spdlog::level::warn, "export refused: a job is already running");
        return;
    }
    flags->cancel.store(false);
    if (engine.binding() && same_file(request.destination, *engine.binding())) {
        log_event(kExportTarget, spdlog::level::warn, "export refused: the destination is the project file",
                  {{"path", request.destination.string()}});
        flags->running.store(false);
        publish_export_state(links.export_ui, failed_state("Export failed: the destination is the project file"));
        return;
    }
    ExportJob job{request.destination, {}, engine.project(), links.export_ui, flags, context.runner, context.clock};
    job.output = output_for(engine.renderer().canvas_size(job.project), job.project.timeline.frame_rate, request);

    publish_export_state(links.export_ui, progress_state(0, 0));
    auto started = context.thread->start([job = std::move(job)]() mutable { run_job(std::move(job)); });
    if (!started) {
        log_event(kExportTarget, spdlog::level::err, fmt::format("failed to spawn export thread: {}", started.error()));
        flags->running.store(false);
        publish_export_state(links.export_ui, failed_state(fmt::format("Export failed to start: {}", started.error())));
    }
}

void run_job(ExportJob job) {
    const std::string path = job.destination.string();
    log_event(kExportTarget, spdlog::level::info, "export job started",
              {{"path", path}, {"size", fmt::format("{}x{}", job.output.width, job.output.height)}});
    std::expected<std::uint64_t, engine::RenderError> outcome =
        std::unexpected(engine::RenderError{engine::RenderError::Unsupported{"no export pipeline is installed"}});
    if (job.runner) {
        ProgressGate gate(job.flags, job.ui, job.clock ? job.clock : std::make_shared<SteadyClock>());
        outcome = job.runner(job.project, job.destination, job.output,
                             [&gate](std::uint64_t done, std::uint64_t total) { return gate(done, total); });
    }

    ExportState state;
    if (outcome) {
        log_event(kExportTarget, spdlog::level::info, "export job finished",
                  {{"frames", std::to_string(*outcome)},
                   {"width", std::to_string(job.output.width)},
                   {"height", std::to_string(job.output.height)},
                   {"path", path}});
        state.frames_done = *outcome;
        state.frames_total = *outcome;
        state.progress = *outcome == 0 ? 0.0f : 1.0f;
        state.succeeded = true;
        state.message = fmt::format("Saved {}\u00d7{}, {} frames to {}", job.output.width, job.output.height,
                                    *outcome, path);
    } else if (std::holds_alternative<engine::RenderError::ExportCancelled>(outcome.error().value)) {
        log_event(kExportTarget, spdlog::level::info, "export job cancelled", {{"path", path}});
        state = failed_state("Export cancelled");
    } else {
        const std::string reason = outcome.error().message();
        log_event(kExportTarget, spdlog::level::err, fmt::format("export job failed: {}", reason), {{"path", path}});
        state = failed_state(fmt::format("Export failed: {}", reason));
    }
    publish_export_state(job.ui, std::move(state));
    job.flags->running.store(false);
}

}  // namespace tarvine::desktop::preview_worker::export_
