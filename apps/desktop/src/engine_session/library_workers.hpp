#pragma once

// The library, catalogue and cloud workers as the engine session starts
// them. Each spawner has its worker's real signature; until a worker's own
// module exists its thread only takes its commands and drops them, so the
// UI's sends always find a live channel.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "engine_session/download_cache.hpp"
#include "engine_session/playback_gate.hpp"
#include "engine_session/proxy_slot.hpp"
#include "engine_session/worker_thread.hpp"
#include "preview_worker/handle.hpp"
#include "preview_worker/links.hpp"
#include "tarvine/core/channel.hpp"
#include "tarvine/storage/shared_layout.hpp"
#include "ui_contract/thread_weak.hpp"

namespace tarvine::desktop::ui_contract {
class MainWindow;
class TimelineGlobal;
class FilmstripGlobal;
}  // namespace tarvine::desktop::ui_contract

namespace tarvine::desktop {

using SharedLayout = std::shared_ptr<storage::SharedStorageLayout>;
using WeakWindow = ui_contract::ThreadWeak<ui_contract::MainWindow>;

// A started worker: the sender of its command channel and its thread.
template <class Command>
struct SpawnedWorker {
    core::Sender<Command> sender;
    engine_session::WorkerThread thread;
};

template <class Command>
using SpawnResult = std::expected<SpawnedWorker<Command>, std::string>;

// A catalogue worker's entries by catalogue id, filled by the worker and
// read by the UI thread's handlers.
template <class Entry>
struct CatalogRegistry {
    std::mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};

namespace engine_session {

// Starts `name` taking `Command`s and dropping them until it is asked to
// stop or its channel ends.
template <class Command>
SpawnResult<Command> spawn_draining(std::string name) {
    auto [sender, receiver] = core::unbounded_channel<Command>();
    auto thread = WorkerThread::start(std::move(name), [rx = std::move(receiver)](std::stop_token stop) mutable {
        while (!stop.stop_requested()) {
            if (!rx.recv()) return;
        }
    });
    if (!thread) return std::unexpected(thread.error());
    return SpawnedWorker<Command>{std::move(sender), std::move(*thread)};
}

// Stops a worker started by `spawn_draining` or a spawner of the same kind:
// the wake is one default command, which the worker drops.
template <class Command>
bool stop_worker(SpawnedWorker<Command>& worker, std::chrono::milliseconds wait) {
    return worker.thread.stop_and_join(wait, [&] { (void)worker.sender.send(Command{}); });
}

}  // namespace engine_session

namespace thumbnails {
SpawnResult<preview_worker::ThumbnailRequest> spawn_worker(
    ui_contract::ThreadWeak<ui_contract::TimelineGlobal> timeline,
    std::shared_ptr<engine_session::PlaybackGate> gate);
}

namespace strips {
SpawnResult<preview_worker::FilmstripRequest> spawn_worker(
    ui_contract::ThreadWeak<ui_contract::FilmstripGlobal> filmstrip,
    std::shared_ptr<engine_session::PlaybackGate> gate);
}

namespace proxy {
// The proxy thread is detached at once; it ends when its channel does.
std::expected<core::Sender<preview_worker::ProxyRequest>, std::string> spawn_worker(
    std::shared_ptr<engine_session::PlaybackGate> gate, SharedLayout layout,
    std::shared_ptr<engine_session::ProxySlot> slot);
}

namespace cloud {
struct Search {
    std::string query;
    std::uint8_t kind = 0;  // 0 video, 1 photo, 2 audio
};
struct NextPage {};
struct Import {
    std::uint32_t index = 0;
};
using StockCommand = std::variant<NextPage, Search, Import>;

SpawnResult<StockCommand> spawn_worker(WeakWindow window, preview_worker::PreviewHandle preview,
                                       std::shared_ptr<engine_session::DownloadCache> cache, SharedLayout layout);
}  // namespace cloud

namespace templates {
struct Use {
    std::string template_id;
};
struct LoadPreview {
    std::uint32_t index = 0;
};
using TemplatesCommand = std::variant<LoadPreview, Use>;

// The body of "tarvine-templates": the session makes the channel and the
// thread.
void run_worker(std::stop_token stop, WeakWindow window, preview_worker::PreviewHandle preview,
                core::Receiver<TemplatesCommand> commands,
                std::shared_ptr<engine_session::DownloadCache> cache, SharedLayout layout);
}  // namespace templates

namespace ai_media {
struct Generate {
    std::string prompt;
    std::string kind;
};
struct Import {
    std::string kind;
    std::uint32_t index = 0;
};
struct RefreshStatus {};
using AiMediaCommand = std::variant<RefreshStatus, Generate, Import>;

SpawnResult<AiMediaCommand> spawn_worker(WeakWindow window, preview_worker::PreviewHandle preview,
                                         std::shared_ptr<engine_session::DownloadCache> cache);
}  // namespace ai_media

namespace updates {
// false: check for a new version; true: open the stored download address.
using UpdatesCommand = bool;
SpawnResult<UpdatesCommand> spawn_worker(WeakWindow window);
}  // namespace updates

// Each message of a catalogue channel means: load the catalogue again.
struct ReloadCatalog {};

namespace text_presets {
struct TextPreset {
    std::string name;
};
using TextPresetRegistry = CatalogRegistry<TextPreset>;
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow window, std::shared_ptr<TextPresetRegistry> registry,
                                        SharedLayout layout);
}  // namespace text_presets

namespace lottie_stickers {
struct LottieEntry {
    std::filesystem::path path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
using LottieRegistry = CatalogRegistry<LottieEntry>;
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow window, std::shared_ptr<LottieRegistry> registry,
                                        SharedLayout layout);
}  // namespace lottie_stickers

namespace sfx {
struct Reload {};
struct Import {
    std::uint32_t index = 0;
};
using SfxCommand = std::variant<Reload, Import>;
SpawnResult<SfxCommand> spawn_worker(WeakWindow window, preview_worker::PreviewHandle preview,
                                     std::shared_ptr<engine_session::DownloadCache> cache, SharedLayout layout);
}  // namespace sfx

namespace lut_catalog {
struct LutEntry {
    std::filesystem::path path;
};
using LutRegistry = CatalogRegistry<LutEntry>;
SpawnResult<ReloadCatalog> spawn_worker(WeakWindow window, std::shared_ptr<LutRegistry> registry,
                                        SharedLayout layout);
}  // namespace lut_catalog

}  // namespace tarvine::desktop
