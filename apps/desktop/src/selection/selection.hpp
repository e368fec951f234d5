#pragma once

// The rules for changing the timeline selection: clicks, toggles, marquees
// and link expansion, and keeping a selection valid after the rows change.
// Pure functions of the published rows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "snap/clip_records.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::selection {

using snap::ClipRecord;

// The selection without the toolkit: the primary clip, its track, and every
// selected clip. Empty texts: no primary.
struct Selection {
    std::string clip_id;
    std::string track_id;
    std::vector<std::string> clip_ids;
    bool operator==(const Selection&) const = default;
};

// The clip and, when `links` is set and it is linked, every clip of its link
// group in reading order; just the id when no record has it.
[[nodiscard]] std::vector<std::string> with_links(std::span<const ClipRecord> records, std::string_view clip_id,
                                                  bool links);

[[nodiscard]] bool list_contains(std::span<const std::string> ids, std::string_view id);

[[nodiscard]] bool can_unlink(const ui_contract::ProjectViewData& view, std::span<const std::string> clip_ids);

[[nodiscard]] Selection select_clip(const ui_contract::ProjectViewData& view, std::string_view track_id,
                                    std::string_view clip_id, bool links);

[[nodiscard]] Selection toggle_select(const ui_contract::ProjectViewData& view,
                                      std::span<const std::string> current, std::string_view track_id,
                                      std::string_view clip_id, bool links);

// After the rows changed: drops ids that no longer name a clip and picks a
// new primary when the old one left.
[[nodiscard]] Selection resolve_selection(const ui_contract::ProjectViewData& view,
                                          std::span<const std::string> current, std::string_view primary);

// Rows are counted as real numbers: track i spans [i, i + 1).
[[nodiscard]] Selection marquee_select(const ui_contract::ProjectViewData& view, std::int32_t first_tick,
                                       std::int32_t last_tick, double top_row, double bottom_row, bool links);

}  // namespace tarvine::desktop::selection
