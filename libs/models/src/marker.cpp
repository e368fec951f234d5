#include "tarvine/models/marker.hpp"

#include <array>

namespace tarvine::models {

namespace {
constexpr std::array<std::string_view, 8> kColors = {"teal",   "blue",   "purple", "pink",
                                                     "red",    "orange", "yellow", "green"};
}  // namespace

std::string_view file_name(MarkerColor c) { return kColors[static_cast<std::size_t>(c)]; }
std::optional<MarkerColor> marker_color_from_file_name(std::string_view name) {
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        if (kColors[i] == name) {
            return static_cast<MarkerColor>(i);
        }
    }
    return std::nullopt;
}
MarkerColor marker_color_cycle(std::size_t index) {
    return static_cast<MarkerColor>(index % kColors.size());
}

}  // namespace tarvine::models
