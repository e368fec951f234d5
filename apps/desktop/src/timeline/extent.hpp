#pragma once

// The timeline's length in whole frames of its own rate.

#include <cstdint>

#include "ui_contract/project_view_data.hpp"

namespace tarvine::desktop::timeline {

struct Extent {
    std::int32_t rate_num = 0;
    std::int32_t rate_den = 0;
    std::int32_t frames = 0;
    bool operator==(const Extent&) const = default;
};

// The latest clip end over all tracks. A clip kept at another rate counts
// up to the next whole frame; the sum saturates at 2^31 - 1.
[[nodiscard]] Extent extent(const ui_contract::ProjectViewData& view) noexcept;

}  // namespace tarvine::desktop::timeline
