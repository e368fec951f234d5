#include "engine_session/session.hpp"

#include <thread>

#include <fmt/format.h>

#include "drafts/known_folders.hpp"
#include "engine_session/inventory.hpp"
#include "engine_session/layout_check.hpp"
#include "engine_session/log.hpp"
#include "engine_session/proxy_slot.hpp"
#include "preview_worker/export_pipeline.hpp"
#include "preview_worker/log.hpp"
#include "preview_worker/qt/ui_links.hpp"
#include "preview_worker/worker_loop.hpp"
#include "tarvine/jobs/registry.hpp"
#include "tarvine/render/renderer.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_engine/drop_hook.hpp"

namespace tarvine::desktop::engine_session {

namespace pw = preview_worker;

struct EngineSession::Parts {
    ui_contract::ThreadWeak<ui_contract::TimelineGlobal> timeline;
    audio::AudioHandle audio;
    std::unique_ptr<audio::OutputStream> audio_stream;
    std::shared_ptr<PlaybackGate> gate;
    std::optional<SpawnedWorker<pw::ThumbnailRequest>> thumbs;
    std::optional<SpawnedWorker<pw::FilmstripRequest>> strips;
    std::optional<pw::PreviewHandle> preview;
    WorkerThread preview_thread;
    std::shared_ptr<pw::ExportFlags> export_flags = std::make_shared<pw::ExportFlags>();
    std::shared_ptr<pw::export_::ExportThread> export_thread;
    std::shared_ptr<DownloadCache> download_cache;
    std::optional<CacheOpsContext> cache_ops;
    std::optional<SpawnedWorker<cloud::StockCommand>> cloud;
    std::optional<SpawnedWorker<templates::TemplatesCommand>> templates;
    std::optional<SpawnedWorker<ai_media::AiMediaCommand>> ai_media;
    std::optional<SpawnedWorker<updates::UpdatesCommand>> updates;
    std::optional<SpawnedWorker<ReloadCatalog>> text_presets;
    std::optional<SpawnedWorker<ReloadCatalog>> lottie;
    std::optional<SpawnedWorker<sfx::SfxCommand>> sfx;
    std::optional<SpawnedWorker<ReloadCatalog>> luts;
    std::optional<agent::SpawnedAgent> agent;
    bool stopped = false;

    void stop();
    void save_before_stop();
    void finish_export();
    void stop_preview();
};

namespace {

using Clock = std::chrono::steady_clock;

// A command the worker takes and drops at once: a cache-stats request its
// producer has already given up. It wakes a worker that waits for commands.
void wake_preview(const pw::PreviewHandle& preview) {
    auto [reply, unused] = core::reply_channel<pw::CacheCounts>();
    pw::ClaimFlag claim;
    (void)claim.cancel();
    (void)preview.send(pw::command::PreviewCacheStats{std::move(reply), claim});
}

template <class Command>
void stop_if_started(std::optional<SpawnedWorker<Command>>& worker) {
    if (worker) stop_worker(*worker, EngineSession::kStopWait);
}

// "tarvine-preview": the worker loop on a session thread, so that it can be
// stopped and joined with a bounded wait. Returns once the engine stands,
// or the worker's own error when it could not start.
std::expected<std::pair<pw::PreviewHandle, WorkerThread>, std::string> spawn_preview(
    pw::WorkerLinks links, std::shared_ptr<pw::FrameTarget> target, pw::WorkerOptions options,
    pw::Ready& ready_out) {
    auto [commands_tx, commands_rx] = core::unbounded_channel<pw::PreviewCommand>();
    auto [ready_tx, ready_rx] = core::bounded_channel<pw::Ready>(1);
    auto failure = std::make_shared<std::string>();
    auto thread = WorkerThread::start(
        "tarvine-preview", [commands = std::move(commands_rx), ready = std::move(ready_tx), links = std::move(links),
                            target = std::move(target), options = std::move(options),
                            failure](std::stop_token stop) mutable {
            options.stop = stop;
            auto ended = pw::worker_loop(std::move(commands), std::move(ready), std::move(links), std::move(target),
                                         std::move(options));
            if (!ended) {
                pw::log_event(pw::kWorkerLoopTarget, spdlog::level::err,
                              fmt::format("preview worker exited: {}", ended.error()));
                *failure = ended.error();
            }
        });
    if (!thread) return std::unexpected(thread.error());
    auto facts = ready_rx.recv();
    if (!facts) {
        // The thread has ended or is ending: its error is read once it is joined.
        (void)thread->stop_and_join(EngineSession::kStopWait);
        if (!failure->empty()) return std::unexpected(*failure);
        return std::unexpected(std::string(core::message(facts.error())));
    }
    ready_out = *facts;
    return std::pair{pw::PreviewHandle(std::move(commands_tx)), std::move(*thread)};
}

}  // namespace

void EngineSession::Parts::save_before_stop() {
    if (!preview) return;
    const ui_contract::TimelineGlobal* global = timeline.upgrade();
    // Asked of the UI's copy: the worker's own binding is only reachable
    // through a command, and an unbound project has nothing to save to.
    if (global == nullptr || !global->has_project_path()) return;
    auto [reply_tx, reply_rx] = core::reply_channel<pw::SaveOutcome>();
    pw::ClaimFlag claim;
    auto outcome = pw::request_claimed<pw::SaveOutcome>(
        *preview, "save project", pw::command::SaveProjectWithReply{std::nullopt, std::move(reply_tx), claim},
        reply_rx, claim, Clock::now() + kSaveWait);
    if (!outcome) {
        log_event(spdlog::level::err, "project could not be saved before exit", {{"error", outcome.error().message}});
        return;
    }
    if (!*outcome) {
        log_event(spdlog::level::err, "project could not be saved before exit", {{"error", outcome->error()}});
        return;
    }
    log_event(spdlog::level::info, "project saved before exit", {{"path", outcome->value().string()}});
}

void EngineSession::Parts::finish_export() {
    if (preview && export_flags->running.load()) {
        (void)preview->send(pw::command::CancelExport{});
        const auto deadline = Clock::now() + kExportWait;
        while (export_flags->running.load() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (export_flags->running.load()) {
            log_event(spdlog::level::warn, "export did not stop in time");
            return;
        }
    }
    // Any job has posted its end; only the thread's return is left.
    if (export_thread) export_thread->join();
}

void EngineSession::Parts::stop_preview() {
    if (!preview) return;
    const pw::PreviewHandle handle = *preview;
    preview_thread.stop_and_join(kStopWait, [&] { wake_preview(handle); });
}

void EngineSession::Parts::stop() {
    if (stopped) return;
    stopped = true;
    save_before_stop();
    finish_export();
    // The last started first: the assistant and the catalogue workers send
    // to the preview worker, which sends to the library workers.
    if (agent) {
        const auto commands = agent->handle.commands;
        agent->thread.stop_and_join(kStopWait, [&] { (void)commands.send(agent::AgentCommand{}); });
    }
    stop_if_started(luts);
    stop_if_started(sfx);
    stop_if_started(lottie);
    stop_if_started(text_presets);
    stop_if_started(updates);
    stop_if_started(ai_media);
    stop_if_started(templates);
    stop_if_started(cloud);
    stop_preview();
    stop_if_started(strips);
    stop_if_started(thumbs);
    // The output stream ends the mixer itself.
    audio_stream.reset();
}

EngineSession::EngineSession(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
EngineSession::EngineSession(EngineSession&&) noexcept = default;
EngineSession& EngineSession::operator=(EngineSession&& other) noexcept {
    if (this != &other) {
        if (parts_) parts_->stop();
        parts_ = std::move(other.parts_);
    }
    return *this;
}
EngineSession::~EngineSession() {
    if (parts_) parts_->stop();
}

void EngineSession::stop() {
    if (parts_) parts_->stop();
}

const pw::PreviewHandle& EngineSession::preview() const { return *parts_->preview; }
const std::shared_ptr<DownloadCache>& EngineSession::download_cache() const { return parts_->download_cache; }
const std::shared_ptr<PlaybackGate>& EngineSession::gate() const { return parts_->gate; }
const audio::AudioHandle& EngineSession::audio() const { return parts_->audio; }
const CacheOpsContext& EngineSession::cache_ops() const { return *parts_->cache_ops; }
const agent::AgentHandle& EngineSession::agent() const { return parts_->agent->handle; }

std::expected<EngineSession, std::string> start(ui_contract::MainWindow& window,
                                                std::shared_ptr<storage::SharedStorageLayout> layout,
                                                std::uint64_t download_quota_bytes,
                                                std::shared_ptr<jobs::JobRegistry> jobs, StartOptions options) {
    // Stops whatever was started when a later step fails.
    auto parts = std::make_unique<EngineSession::Parts>();
    EngineSession::Parts& p = *parts;
    EngineSession session(std::move(parts));

    ui_contract::SharedGlobals& globals = window.globals();
    const ui_contract::UiPoster& poster = window.poster();
    const WeakWindow weak_window = window.as_weak();
    p.timeline = ui_contract::thread_weak(globals.timeline());

    auto opened = options.open_audio ? options.open_audio() : audio::open_output();
    p.audio = opened.handle;
    p.audio_stream = std::move(opened.stream);

    p.gate = std::make_shared<PlaybackGate>();

    auto thumbs = thumbnails::spawn_worker(p.timeline, p.gate);
    if (!thumbs) return std::unexpected(thumbs.error());
    p.thumbs = std::move(*thumbs);

    auto strips = strips::spawn_worker(ui_contract::thread_weak(globals.filmstrip()), p.gate);
    if (!strips) return std::unexpected(strips.error());
    p.strips = std::move(*strips);

    auto slot = std::make_shared<ProxySlot>();
    auto proxies = proxy::spawn_worker(p.gate, layout, slot);
    if (!proxies) return std::unexpected(proxies.error());

    pw::WorkerLinks links;
    links.thumbnails = pw::port_of(p.thumbs->sender);
    links.strips = pw::port_of(p.strips->sender);
    links.proxies = pw::port_of(std::move(*proxies));
    if (p.audio.mixer) {
        links.mixer = [mixer = *p.audio.mixer](std::shared_ptr<const models::Project> project) -> pw::PostResult {
            if (!mixer.send(audio::SetProject{std::move(project)})) {
                return std::unexpected(std::string(core::kSendDisconnected));
            }
            return {};
        };
    }
    links.timeline = pw::qt::timeline_ui(poster, p.timeline);
    links.export_ui = pw::qt::export_ui(poster, ui_contract::thread_weak(globals.export_()));
    pw::WorkerOptions worker_options;
    worker_options.renderer_factory =
        options.renderer_factory ? std::move(options.renderer_factory) : render::renderer_factory();
    worker_options.export_flags = p.export_flags;
    worker_options.export_runner = pw::export_::pipeline_runner();
    p.export_thread = worker_options.export_thread;
    // The engine's media probe decodes through FFmpeg from the first import.
    render::install_media_prober();
    pw::Ready ready;
    auto preview = spawn_preview(std::move(links), pw::qt::frame_target(poster, ui_contract::thread_weak(globals.preview())),
                                 std::move(worker_options), ready);
    if (!preview) return std::unexpected(preview.error());
    p.preview = std::move(preview->first);
    p.preview_thread = std::move(preview->second);

    slot->fill(*p.preview);
    log_event(spdlog::level::debug, "engine session ready", {{"duration_ticks", std::to_string(ready.duration_ticks)}});

    {
        // The layout stays as read until the inventory is taken.
        const auto guard = layout->read();
        const std::filesystem::path drafts_root =
            options.drafts_root.empty() ? app_data_dir() / "projects" : options.drafts_root;
        auto cache = open_download_cache(guard.layout().cache_dir(storage::CacheId::Download), download_quota_bytes,
                                         drafts_root);
        if (!cache) return std::unexpected(cache.error());
        p.download_cache = std::move(*cache);
    }

    if (auto checked = check_cache_layout(layout->snapshot(), p.download_cache->root()); !checked) {
        return std::unexpected(checked.error());
    }

    p.cache_ops = CacheOpsContext{*p.preview, layout, std::this_thread::get_id(), weak_window, p.download_cache};

    auto stock = cloud::spawn_worker(weak_window, *p.preview, p.download_cache, layout);
    if (!stock) return std::unexpected(stock.error());
    p.cloud = std::move(*stock);

    {
        auto [sender, receiver] = core::unbounded_channel<templates::TemplatesCommand>();
        auto thread = WorkerThread::start(
            "tarvine-templates", [weak_window, preview = *p.preview, rx = std::move(receiver),
                                  cache = p.download_cache, layout](std::stop_token stop) mutable {
                templates::run_worker(stop, weak_window, std::move(preview), std::move(rx), std::move(cache),
                                      std::move(layout));
            });
        if (!thread) return std::unexpected(thread.error());
        p.templates = SpawnedWorker<templates::TemplatesCommand>{std::move(sender), std::move(*thread)};
    }

    auto ai = ai_media::spawn_worker(weak_window, *p.preview, p.download_cache);
    if (!ai) return std::unexpected(ai.error());
    p.ai_media = std::move(*ai);

    auto update_check = updates::spawn_worker(weak_window);
    if (!update_check) return std::unexpected(update_check.error());
    p.updates = std::move(*update_check);
    // The one version check at start-up.
    (void)p.updates->sender.send(false);

    auto presets = text_presets::spawn_worker(weak_window, std::make_shared<text_presets::TextPresetRegistry>(), layout);
    if (!presets) return std::unexpected(presets.error());
    p.text_presets = std::move(*presets);

    auto lottie = lottie_stickers::spawn_worker(weak_window, std::make_shared<lottie_stickers::LottieRegistry>(), layout);
    if (!lottie) return std::unexpected(lottie.error());
    p.lottie = std::move(*lottie);

    auto sounds = sfx::spawn_worker(weak_window, *p.preview, p.download_cache, layout);
    if (!sounds) return std::unexpected(sounds.error());
    p.sfx = std::move(*sounds);

    auto luts = lut_catalog::spawn_worker(weak_window, std::make_shared<lut_catalog::LutRegistry>(), layout);
    if (!luts) return std::unexpected(luts.error());
    p.luts = std::move(*luts);

    auto agent = agent::spawn_agent_thread(*p.preview, ui_contract::thread_weak(globals.assistant()), weak_window,
                                           *p.cache_ops, std::move(jobs));
    if (!agent) return std::unexpected(agent.error());
    p.agent = std::move(*agent);

    const QString key = globals.timeline().project_key();
    (void)p.agent->handle.commands.send(agent::cmd::SyncProject{
        key.isEmpty() ? std::nullopt : std::optional<std::string>(key.toStdString())});

    // Files dropped from the file manager; the window owns the hook.
    (void)wire_engine::install_drop_hook(window.window(), globals, *p.preview);

    return session;
}

}  // namespace tarvine::desktop::engine_session
