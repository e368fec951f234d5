#include "engine_session/proxy_slot.hpp"

#include "engine_session/log.hpp"

namespace tarvine::desktop::wire_engine {

void proxy_finished(engine_session::ProxySlot& slot, std::uint64_t media_id, std::string source_path,
                    std::filesystem::path proxy_path) {
    std::lock_guard lock(slot.mutex);
    if (!slot.preview) {
        engine_session::log_event(spdlog::level::err, "proxy finished before the preview worker wired up",
                                  {{"media_id", std::to_string(media_id)}});
        return;
    }
    // A worker that has ended takes nothing more; the proxy stays on disk.
    (void)slot.preview->send(preview_worker::command::ProxyReady{media_id, std::move(source_path),
                                                                 std::move(proxy_path)});
}

}  // namespace tarvine::desktop::wire_engine
