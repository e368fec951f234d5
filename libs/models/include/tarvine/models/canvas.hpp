#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvine::models {

// With Auto the renderer derives the canvas shape from the main track's media.
enum class CanvasAspect : std::uint8_t { Auto, R16x9, R9x16, R1x1, R4x5, R21x9 };

// "auto", "16:9", "9:16", "1:1", "4:5", "21:9".
[[nodiscard]] std::string_view file_name(CanvasAspect a);
[[nodiscard]] std::optional<CanvasAspect> canvas_aspect_from_file_name(std::string_view name);

struct CanvasSettings {
    CanvasAspect aspect = CanvasAspect::Auto;
    std::array<std::uint8_t, 3> background{};  // red, green, blue
    bool operator==(const CanvasSettings&) const = default;

    [[nodiscard]] bool is_default() const { return *this == CanvasSettings{}; }
};

}  // namespace tarvine::models
