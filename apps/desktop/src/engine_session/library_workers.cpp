#include "engine_session/library_workers.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "engine_session/log.hpp"

namespace tarvine::desktop {

using engine_session::spawn_draining;

namespace thumbnails {
SpawnResult<preview_worker::ThumbnailRequest> spawn_worker(ui_contract::ThreadWeak<ui_contract::TimelineGlobal>,
                                                           std::shared_ptr<engine_session::PlaybackGate>) {
    return spawn_draining<preview_worker::ThumbnailRequest>("tarvine-thumbs");
}
}  // namespace thumbnails

namespace strips {
SpawnResult<preview_worker::FilmstripRequest> spawn_worker(ui_contract::ThreadWeak<ui_contract::FilmstripGlobal>,
                                                           std::shared_ptr<engine_session::PlaybackGate>) {
    return spawn_draining<preview_worker::FilmstripRequest>("tarvine-strips");
}
}  // namespace strips

namespace proxy {
std::expected<core::Sender<preview_worker::ProxyRequest>, std::string> spawn_worker(
    std::shared_ptr<engine_session::PlaybackGate>, SharedLayout, std::shared_ptr<engine_session::ProxySlot> slot) {
    auto [sender, receiver] = core::unbounded_channel<preview_worker::ProxyRequest>();
    try {
        std::thread thread([rx = std::move(receiver), slot = std::move(slot)]() mutable {
            pthread_setname_np(pthread_self(), "tarvine-proxy");
            while (rx.recv()) {
            }
        });
        thread.detach();
    } catch (const std::system_error& e) {
        return std::unexpected(std::string(e.what()));
    }
    engine_session::log_event(spdlog::level::debug, "worker thread started", {{"thread", "tarvine-proxy"}});
    return std::move(sender);
}
}  // namespace proxy

namespace cloud {
SpawnResult<StockCommand> spawn_worker(WeakWindow, preview_worker::PreviewHandle,
                                       std::shared_ptr<engine_session::DownloadCache>, SharedLayout) {
    return spawn_draining<StockCommand>("tarvine-cloud");
}
}  // namespace cloud

namespace templates {
void run_worker(std::stop_token stop, WeakWindow, preview_worker::PreviewHandle,
                core::Receiver<TemplatesCommand> commands, std::shared_ptr<engine_session::DownloadCache>,
                SharedLayout) {
    while (!stop.stop_requested()) {
        if (!commands.recv()) return;
    }
}
}  // namespace templates

namespace ai_media {
SpawnResult<AiMediaCommand> spawn_worker(WeakWindow, preview_worker::PreviewHandle,
                                         std::shared_ptr<engine_session::DownloadCache>) {
    return spawn_draining<AiMediaCommand>("tarvine-ai-media");
}
}  // namespace ai_media

namespace updates {
SpawnResult<UpdatesCommand> spawn_worker(WeakWindow) { return spawn_draining<UpdatesCommand>("tarvine-updates"); }
}  // namespace updates

namespace text_presets {
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow, std::shared_ptr<TextPresetRegistry>, SharedLayout) {
    return spawn_draining<ReloadCatalog>("tarvine-text-presets");
}
}  // namespace text_presets

namespace lottie_stickers {
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow, std::shared_ptr<LottieRegistry>, SharedLayout) {
    return spawn_draining<ReloadCatalog>("tarvine-lottie");
}
}  // namespace lottie_stickers

namespace sfx {
SpawnResult<SfxCommand> spawn_worker(WeakWindow, preview_worker::PreviewHandle,
                                     std::shared_ptr<engine_session::DownloadCache>, SharedLayout) {
    return spawn_draining<SfxCommand>("tarvine-sfx");
}
}  // namespace sfx

namespace lut_catalog {
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow, std::shared_ptr<LutRegistry>, SharedLayout) {
    return spawn_draining<ReloadCatalog>("tarvine-luts");
}
}  // namespace lut_catalog

}  // namespace tarvine::desktop
