#include "tarvine/models/blend_mode.hpp"

#include <array>
#include <ostream>

namespace tarvine::models {

namespace {

struct Names {
    std::string_view file;
    std::string_view display;
};

constexpr std::array<Names, kBlendModeCount> kNames = {{
    {"normal", "Normal"},
    {"darken", "Darken"},
    {"multiply", "Multiply"},
    {"color_burn", "Color Burn"},
    {"lighten", "Lighten"},
    {"screen", "Screen"},
    {"color_dodge", "Color Dodge"},
    {"add", "Add"},
    {"overlay", "Overlay"},
    {"soft_light", "Soft Light"},
    {"hard_light", "Hard Light"},
    {"difference", "Difference"},
    {"exclusion", "Exclusion"},
}};

static_assert(static_cast<std::size_t>(BlendMode::Exclusion) + 1 == kBlendModeCount);

const Names& names(BlendMode m) {
    const auto i = static_cast<std::size_t>(m);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace

std::string_view file_name(BlendMode m) { return names(m).file; }
std::string_view display_name(BlendMode m) { return names(m).display; }

std::optional<BlendMode> blend_mode_from_name(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i].file == name) return static_cast<BlendMode>(i);
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, BlendMode m) { return os << file_name(m); }

}  // namespace tarvine::models
