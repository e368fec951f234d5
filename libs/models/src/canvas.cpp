#include "tarvine/models/canvas.hpp"

#include <array>

namespace tarvine::models {

namespace {
constexpr std::array<std::string_view, 6> kAspects = {"auto", "16:9", "9:16",
                                                      "1:1",  "4:5",  "21:9"};
}  // namespace

std::string_view file_name(CanvasAspect a) { return kAspects[static_cast<std::size_t>(a)]; }
std::optional<CanvasAspect> canvas_aspect_from_file_name(std::string_view name) {
    for (std::size_t i = 0; i < kAspects.size(); ++i) {
        if (kAspects[i] == name) {
            return static_cast<CanvasAspect>(i);
        }
    }
    return std::nullopt;
}

}  // namespace tarvine::models
