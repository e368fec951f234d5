#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarvine/models/param.hpp"

namespace tarvine::models {

enum class TextCase : std::uint8_t { Normal, Upper, Lower, Title };
enum class TextAlignH : std::uint8_t { Left, Center, Right };
enum class TextAlignV : std::uint8_t { Top, Middle, Bottom };

// Variant names ("Normal", "Center", "Middle"), also the project-file names.
[[nodiscard]] std::string_view to_string(TextCase v);
[[nodiscard]] std::string_view to_string(TextAlignH v);
[[nodiscard]] std::string_view to_string(TextAlignV v);

struct TextStroke {
    Param<Rgba> rgba;
    Param<float> width;
    bool operator==(const TextStroke&) const = default;
};

struct TextBackground {
    Param<Rgba> rgba;
    Param<float> radius;
    bool operator==(const TextBackground&) const = default;
};

struct TextShadow {
    Param<Rgba> rgba;
    Param<float> blur;
    Param<float> distance;
    bool operator==(const TextShadow&) const = default;
};

// How a text generator is drawn. The defaults are the model's default text
// style (what a new text clip gets when no style is given).
struct TextStyle {
    std::string font;  // empty: the default family
    Param<float> size{90.0F};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextCase case_ = TextCase::Normal;
    Param<Rgba> fill{Rgba{255, 255, 255, 255}};
    Param<float> letter_spacing{0.0F};
    Param<float> line_spacing{1.2F};
    TextAlignH align_h = TextAlignH::Center;
    TextAlignV align_v = TextAlignV::Middle;
    bool wrap = true;
    std::optional<TextStroke> stroke;
    std::optional<TextBackground> background;
    std::optional<TextShadow> shadow;
    std::optional<std::string> effect_preset;
    bool operator==(const TextStyle&) const = default;
};

}  // namespace tarvine::models
