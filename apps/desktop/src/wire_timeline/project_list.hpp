#pragma once

// The home screen's list of saved projects: the drafts listing turned into
// ProjectRow values, newest first, with their age as display text.

#include <QList>
#include <QVariant>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "drafts/api.hpp"

namespace tarvine::desktop::ui_contract {
class TimelineGlobal;
}

namespace tarvine::desktop::wire_timeline {

// "just now", "1 minute ago", "N minutes ago", "1 hour ago", … "N days ago";
// an age below zero (a file from the future) is "just now".
[[nodiscard]] std::string modified_text(std::chrono::seconds age);

// One row per entry, in the listing's order; ages counted from `now`.
[[nodiscard]] QList<QVariant> project_rows(const std::vector<drafts::DraftEntry>& entries,
                                           std::chrono::system_clock::time_point now);

// Lists `root` again and replaces TimelineGlobal::projects. A listing that
// fails leaves the list empty ("draft listing failed" is logged).
void refresh_project_list(ui_contract::TimelineGlobal& timeline, const std::filesystem::path& root);

}  // namespace tarvine::desktop::wire_timeline
