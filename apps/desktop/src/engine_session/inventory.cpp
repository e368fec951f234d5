#include "engine_session/inventory.hpp"

#include "drafts/api.hpp"
#include "engine_session/log.hpp"

namespace tarvine::desktop::cache_registry {

InventoryReport inventory_saved_projects(engine_session::DownloadCache& /*cache*/,
                                         const std::filesystem::path& drafts_root) {
    InventoryReport report;
    auto drafts = drafts::scan_drafts(drafts_root);
    if (!drafts) {
        report.entries = 1;
        report.skipped = 1;
        return report;
    }
    report.entries = drafts->size();
    report.skipped = drafts->size();
    return report;
}

}  // namespace tarvine::desktop::cache_registry

namespace tarvine::desktop::engine_session {

std::expected<std::shared_ptr<DownloadCache>, std::string> open_download_cache(
    const std::optional<std::filesystem::path>& download_dir, std::uint64_t quota_bytes,
    const std::filesystem::path& drafts_root) {
    if (!download_dir) return std::unexpected(std::string("download cache has no disk path"));
    auto cache = std::make_shared<DownloadCache>(*download_dir, quota_bytes);
    cache->block_maintenance();
    const auto report = cache_registry::inventory_saved_projects(*cache, drafts_root);
    if (report.complete()) {
        cache->unblock_maintenance();
        log_event(spdlog::level::info, "download cache project inventory complete",
                  {{"drafts", std::to_string(report.loaded)},
                   {"protected_media", std::to_string(report.protected_media)}});
    } else {
        log_event(spdlog::level::warn,
                  "download cache maintenance remains blocked because project inventory was incomplete",
                  {{"entries", std::to_string(report.entries)},
                   {"loaded", std::to_string(report.loaded)},
                   {"skipped", std::to_string(report.skipped)},
                   {"rejected_media", std::to_string(report.rejected_media)},
                   {"draft_limit", report.draft_limit ? "true" : "false"},
                   {"byte_limit", report.byte_limit ? "true" : "false"}});
    }
    return cache;
}

}  // namespace tarvine::desktop::engine_session
