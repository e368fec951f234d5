#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::models {

enum class MarkerColor : std::uint8_t { Teal, Blue, Purple, Pink, Red, Orange, Yellow, Green };

// "teal" ... "green".
[[nodiscard]] std::string_view file_name(MarkerColor c);
[[nodiscard]] std::optional<MarkerColor> marker_color_from_file_name(std::string_view name);
// index modulo 8, in declaration order: the colour a new marker gets when
// none is given is the one of the current marker count.
[[nodiscard]] MarkerColor marker_color_cycle(std::size_t index);

struct Marker {
    MarkerId id;
    core::RationalTime tick;  // at the timeline rate once added
    std::string name;
    MarkerColor color = MarkerColor::Teal;
    bool operator==(const Marker&) const = default;
};

}  // namespace tarvine::models
