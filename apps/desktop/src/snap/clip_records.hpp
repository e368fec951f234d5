#pragma once

// One flat record per clip of the published rows, in track order and within
// a track in row order. The snapping and selection queries walk these
// instead of the nested rows; the strings are borrowed from the view, so the
// records live no longer than the view they were collected from.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "snap/tick_math.hpp"
#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::snap {

struct ClipRecord {
    std::string_view track_id;
    std::string_view clip_id;
    std::string_view link_group;
    std::int32_t track_index = 0;
    ui_contract::RowColor colour;
    Tick start = 0;
    Tick duration = 0;
    std::int32_t kind = 0;
    bool locked = false;

    [[nodiscard]] Tick end() const noexcept { return add(start, duration); }
};

[[nodiscard]] std::vector<ClipRecord> collect_clip_records(const ui_contract::ProjectViewData& view);

// Id equality for scans over every clip: ids of a view mostly share their
// length, so the last character settles nearly every mismatch without a
// call into memcmp.
[[nodiscard]] inline bool same_id(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && (a.empty() || (a.back() == b.back() && a == b));
}

// Reading order: by track index, then by start; ties keep record order.
[[nodiscard]] bool reads_before(const ClipRecord& a, const ClipRecord& b) noexcept;

}  // namespace tarvine::desktop::snap
