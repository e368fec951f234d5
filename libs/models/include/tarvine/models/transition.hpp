#pragma once

#include <cstdint>
#include <string>

#include "tarvine/models/ids.hpp"

namespace tarvine::models {

// A transition at the cut where `left` ends and `right` begins on the same
// track; it lives in that track's transition list. Played centred on the
// cut over `duration` ticks.
struct Transition {
    std::string transition_id;
    ClipId left;
    ClipId right;
    std::int64_t duration = 1;
    bool operator==(const Transition&) const = default;

    // Stores max(duration, 1).
    [[nodiscard]] static Transition make(std::string transition_id, ClipId left, ClipId right,
                                         std::int64_t duration);
};

}  // namespace tarvine::models
