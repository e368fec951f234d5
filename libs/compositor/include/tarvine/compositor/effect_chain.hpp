#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "tarvine/compositor/layer.hpp"

namespace tarvine::compositor {

// One pass of an effect chain over the three offscreen slots (0, 1, 2).
struct EffectPass {
    std::string_view program;  // "blur_h", "blur_v", "vignette", "pixelate", "color_overlay", "duotone"
    int input = 0;
    int output = 0;
    std::size_t effect = 0;  // index into the effect list
    bool operator==(const EffectPass&) const = default;
};

// The passes that run `effects` on the image in slot 0, skipping no-ops. The
// result is in the last pass's output, or still in slot 0 when there is no
// pass. Plain effects alternate between slots 1 and 0; a blur runs its
// horizontal half into slot 1 (0 when it reads slot 1) and ends in slot 2;
// no pass reads the slot it writes.
[[nodiscard]] std::vector<EffectPass> plan_effect_chain(std::span<const EffectRef> effects);

}  // namespace tarvine::compositor
