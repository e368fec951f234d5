#pragma once

#include <map>
#include <string>

#include "tarvine/models/param.hpp"

namespace tarvine::models {

// One effect of a clip's effect chain. Parameters the instance does not hold
// take the catalogue default of the effect. Maps are ordered by name
// (byte-wise), the order the project file writes them in.
struct EffectInstance {
    std::string effect_id;
    std::map<std::string, Param<float>> params;
    std::map<std::string, Param<Rgba>> color_params;
    std::map<std::string, Param<Vec2>> vec2_params;
    bool operator==(const EffectInstance&) const = default;
};

}  // namespace tarvine::models
