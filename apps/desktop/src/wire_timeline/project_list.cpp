#include "wire_timeline/project_list.hpp"

#include <fmt/format.h>

#include "drafts/log.hpp"
#include "ui_contract/project_rows.hpp"
#include "ui_contract/timeline_globals.hpp"

namespace tarvine::desktop::wire_timeline {

std::string modified_text(std::chrono::seconds age) {
    const auto s = age.count();
    if (s < 60) return "just now";
    if (s < 120) return "1 minute ago";
    if (s < 3600) return fmt::format("{} minutes ago", s / 60);
    if (s < 7200) return "1 hour ago";
    if (s < 86400) return fmt::format("{} hours ago", s / 3600);
    if (s < 172800) return "1 day ago";
    return fmt::format("{} days ago", s / 86400);
}

QList<QVariant> project_rows(const std::vector<drafts::DraftEntry>& entries,
                             std::chrono::system_clock::time_point now) {
    QList<QVariant> rows;
    rows.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto& e : entries) {
        const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - e.modified);
        ui_contract::ProjectRow row;
        row.modified = QString::fromStdString(modified_text(age));
        row.name = QString::fromStdString(e.name);
        row.path = QString::fromStdString(e.project_path.string());
        rows.append(QVariant::fromValue(row));
    }
    return rows;
}

void refresh_project_list(ui_contract::TimelineGlobal& timeline, const std::filesystem::path& root) {
    auto entries = drafts::scan_drafts(root);
    if (!entries) {
        drafts::log_warning(drafts::kApiTarget, "draft listing failed", {{"error", entries.error().message}});
        timeline.projects()->replace({});
        return;
    }
    timeline.projects()->replace(project_rows(*entries, std::chrono::system_clock::now()));
}

}  // namespace tarvine::desktop::wire_timeline
