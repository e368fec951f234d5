#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace tarvine::models {

// How a layer combines with what lies below it. The value is the index in
// this list; Normal is the default.
enum class BlendMode : std::uint8_t {
    Normal,
    Darken,
    Multiply,
    ColorBurn,
    Lighten,
    Screen,
    ColorDodge,
    Add,
    Overlay,
    SoftLight,
    HardLight,
    Difference,
    Exclusion,
};

inline constexpr std::size_t kBlendModeCount = 13;

// The name project files and commands use: "normal", "color_burn", ...
[[nodiscard]] std::string_view file_name(BlendMode m);
// The label the user sees: "Normal", "Color Burn", ...
[[nodiscard]] std::string_view display_name(BlendMode m);
// The exact inverse of file_name: byte for byte, case-sensitive, no trimming.
[[nodiscard]] std::optional<BlendMode> blend_mode_from_name(std::string_view name) noexcept;

// Writes the file name.
std::ostream& operator<<(std::ostream& os, BlendMode m);

}  // namespace tarvine::models
