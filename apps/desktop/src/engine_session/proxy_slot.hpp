#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "preview_worker/handle.hpp"

namespace tarvine::desktop::engine_session {

// Where the proxy worker finds the preview worker: empty while the proxy
// worker starts (it starts first), filled once the preview worker runs.
struct ProxySlot {
    std::mutex mutex;
    std::optional<preview_worker::PreviewHandle> preview;

    void fill(preview_worker::PreviewHandle handle) {
        std::lock_guard lock(mutex);
        preview = std::move(handle);
    }
};

}  // namespace tarvine::desktop::engine_session

namespace tarvine::desktop::wire_engine {

// On the proxy thread, for each finished proxy: hands it to the preview
// worker through the slot, or logs that the slot was still empty and drops
// it.
void proxy_finished(engine_session::ProxySlot& slot, std::uint64_t media_id, std::string source_path,
                    std::filesystem::path proxy_path);

}  // namespace tarvine::desktop::wire_engine
