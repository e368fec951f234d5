#include "tarvine/compositor/effect_chain.hpp"

#include "tarvine/compositor/upload.hpp"

namespace tarvine::compositor {

std::vector<EffectPass> plan_effect_chain(std::span<const EffectRef> effects) {
    std::vector<EffectPass> out;
    int counter = 0;
    int current = 0;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const EffectRef& e = effects[i];
        if (effect_is_noop(e.effect_id, e.params)) {
            continue;
        }
        if (e.effect_id == "gaussian_blur") {
            const int half = current == 1 ? 0 : 1;
            out.push_back({"blur_h", current, half, i});
            out.push_back({"blur_v", half, 2, i});
            current = 2;
            counter = 2;
            continue;
        }
        counter ^= 1;
        const int output = counter % 3;
        // Only these ids can be anything but a no-op.
        const std::string_view program = e.effect_id == "vignette"   ? "vignette"
                                         : e.effect_id == "pixelate" ? "pixelate"
                                         : e.effect_id == "duotone"  ? "duotone"
                                                                     : "color_overlay";
        out.push_back({program, current, output, i});
        current = output;
    }
    return out;
}

}  // namespace tarvine::compositor
