#include "engine_session/inventory.hpp"

#include "drafts/api.hpp"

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
