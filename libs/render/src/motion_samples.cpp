// Sub-frame placements for motion blur: the clip's keyframed transform
// evaluated at instants spread over the shutter interval around the frame.

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/models/clip.hpp"
#include "tarvine/models/retiming.hpp"
#include "tarvine/render/resolve.hpp"

namespace tarvine::render::resolve {
namespace {

std::int64_t nearest_tick(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double r = std::round(v);
    if (r >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (r <= -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

engine::TransformSample transform_at(const models::Clip& clip, double lt, core::Rational rate) {
    engine::TransformSample t = engine::transform_sample(clip.transform.sample(lt));
    apply_animation_presets(t, clip, nearest_tick(lt), lt, rate);
    return t;
}

float magnitude(float s) { return std::isnan(s) ? std::abs(s) : std::max(std::abs(s), 0.000001F); }

}  // namespace

std::vector<compositor::LayerPlacement> motion_samples(const models::Clip& clip, std::int64_t tick,
                                                       core::Rational rate, float canvas_width,
                                                       float canvas_height, float item_width,
                                                       float item_height) {
    const models::MotionBlur& mb = clip.motion_blur;
    const models::AnimatedTransform& tr = clip.transform;
    const bool moves = tr.position.is_keyframed() || tr.anchor_point.is_keyframed() ||
                       tr.scale.is_keyframed() || tr.rotation.is_keyframed() ||
                       tr.opacity.is_keyframed();
    if (!(mb.shutter_deg > 0.0F) || !mb.enabled || !moves) {
        return {};
    }
    const std::uint32_t n = std::clamp<std::uint32_t>(mb.samples, 2, 16);
    const engine::TransformSample ref =
        transform_at(clip, models::local_time(clip, static_cast<double>(tick)), rate);
    const float bw = item_width / magnitude(ref.scale[0]);
    const float bh = item_height / magnitude(ref.scale[1]);

    std::vector<compositor::LayerPlacement> out;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double ti = static_cast<double>(tick) +
                          (static_cast<double>(i) / static_cast<double>(n - 1) - 0.5) *
                              static_cast<double>(mb.shutter_deg) / 360.0;
        const engine::TransformSample t = transform_at(clip, models::local_time(clip, ti), rate);
        out.push_back(compositor::LayerPlacement{
            (t.position[0] + 0.5F) * canvas_width, (t.position[1] + 0.5F) * canvas_height,
            t.scale[0] * bw, t.scale[1] * bh, t.rotation * 0.017453292F,
            std::clamp(t.opacity, 0.0F, 1.0F)});
    }
    return out;
}

}  // namespace tarvine::render::resolve
