#include "tarvine/compositor/layer.hpp"

#include <utility>

namespace tarvine::compositor {

bool GradeValues::any() const {
    // `!= 0` is true for NaN, which must switch the grade on.
    for (float v : {brightness, contrast, saturation, exposure, temperature, tint, hue, highlights,
                    shadows, sharpness, vignette}) {
        if (v != 0.0F) {
            return true;
        }
    }
    return false;
}

CompositorLayer CompositorLayer::set_instances(CompositorLayer layer,
                                               std::vector<LayerPlacement> samples) {
    layer.instances = std::move(samples);
    return layer;
}

CompositorLayer CompositorLayer::set_grade(CompositorLayer layer,
                                           const std::optional<GradeValues>& grade) {
    if (grade) {
        layer.grade.values = *grade;
        layer.grade.enabled = grade->any() ? 1U : 0U;
    } else {
        layer.grade.enabled = 0;
    }
    return layer;
}

CompositorLayer CompositorLayer::set_lut(CompositorLayer layer, std::optional<LutRef> lut) {
    // `> 0` is false for NaN: a NaN intensity drops the LUT.
    if (lut && lut->intensity > 0.0F) {
        layer.lut = std::move(lut);
    } else {
        layer.lut.reset();
    }
    return layer;
}

}  // namespace tarvine::compositor
