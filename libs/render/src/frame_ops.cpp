#include "tarvine/render/frame_ops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::render {
namespace {

std::uint32_t scaled_side(std::uint32_t side, float x) {
    const double v = std::round(static_cast<double>(side) * static_cast<double>(x));
    if (v >= 4294967295.0) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return v < 1.0 ? 1U : static_cast<std::uint32_t>(v);
}

void scale_item(ResolvedItem& item, float x) {
    item.position[0] *= x;
    item.position[1] *= x;
    // A raster-sized item's size holds scale factors of a raster that is
    // itself made at the scaled density: scaling both would apply x twice.
    if (!item.raster_sized) {
        item.size[0] *= x;
        item.size[1] *= x;
    }
    for (compositor::LayerPlacement& s : item.motion_samples) {
        s.center_x *= x;
        s.center_y *= x;
        s.width *= x;
        s.height *= x;
    }
    std::visit(overloaded{
                   [&](content::Shape& s) {
                       s.margin *= x;
                       if (s.stroke) {
                           s.stroke->width *= x;
                       }
                   },
                   [&](content::Path& p) { p.unit_scale *= x; },
                   [&](content::Transition& t) {
                       scale_item(*t.outgoing, x);
                       scale_item(*t.incoming, x);
                   },
                   [](auto&) {},
               },
               item.content);
}

void shift_item(ResolvedItem& item, float dx, float dy) {
    item.position[0] += dx;
    item.position[1] += dy;
    for (compositor::LayerPlacement& s : item.motion_samples) {
        s.center_x += dx;
        s.center_y += dy;
    }
    if (auto* t = std::get_if<content::Transition>(&item.content)) {
        shift_item(*t->outgoing, dx, dy);
        shift_item(*t->incoming, dx, dy);
    }
}

}  // namespace

std::optional<float> preview_factor(std::uint32_t w, std::uint32_t h, std::uint32_t mw, std::uint32_t mh) {
    if (w == 0 || h == 0 || mw == 0 || mh == 0) {
        return std::nullopt;
    }
    const float fw = static_cast<float>(mw) / static_cast<float>(w);
    const float fh = static_cast<float>(mh) / static_cast<float>(h);
    const float f = std::min(fh < fw ? fh : fw, 1.0F);
    return f < 1.0F ? std::optional<float>(f) : std::nullopt;
}

void scale_frame(ResolvedFrame& frame, float x) {
    if (!(x > 0.0F) || !std::isfinite(x)) {
        return;
    }
    frame.width = scaled_side(frame.width, x);
    frame.height = scaled_side(frame.height, x);
    for (ResolvedItem& item : frame.items) {
        scale_item(item, x);
    }
}

void fit_frame_to(ResolvedFrame& frame, std::uint32_t w, std::uint32_t h) {
    if (frame.width == 0 || frame.height == 0 || w == 0 || h == 0) {
        return;
    }
    const float W = static_cast<float>(frame.width);
    const float H = static_cast<float>(frame.height);
    const float d = std::min(static_cast<float>(w) / W, static_cast<float>(h) / H);
    scale_frame(frame, d);
    const float dx = (static_cast<float>(w) - W * d) / 2.0F;
    const float dy = (static_cast<float>(h) - H * d) / 2.0F;
    for (ResolvedItem& item : frame.items) {
        shift_item(item, dx, dy);
    }
    frame.width = w;
    frame.height = h;
}

void unpremultiply_rgba(std::span<std::uint8_t> px) {
    for (std::size_t i = 0; i + 4 <= px.size(); i += 4) {
        const std::uint8_t a = px[i + 3];
        if (a == 0 || a == 255) {
            continue;
        }
        // c * 255 / a rather than c / (a / 255): the quotient a / 255 is
        // inexact in f32 and would turn exact halves (64 at alpha 128 is
        // 127.5) into values just below them.
        const float fa = static_cast<float>(a);
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = std::round(static_cast<float>(px[i + c]) * 255.0F / fa);
            px[i + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F));
        }
    }
}

}  // namespace tarvine::render
