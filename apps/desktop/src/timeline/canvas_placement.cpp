#include "timeline/canvas_placement.hpp"

#include <algorithm>
#include <cmath>

namespace tarvine::desktop::timeline_ui {

ClipPlacement place_clip_on_canvas(const ClipRow& row, std::uint32_t canvas_width,
                                   std::uint32_t canvas_height) noexcept {
    const auto W = static_cast<float>(canvas_width);
    const auto H = static_cast<float>(canvas_height);
    const bool has_size = row.media_width > 0 && row.media_height > 0;
    float cw = W;
    float ch = H;
    if (!row.media_id.empty()) {
        if (has_size) {
            cw = static_cast<float>(row.media_width);
            ch = static_cast<float>(row.media_height);
        }
        const float k = (cw == 0.0F || ch == 0.0F) ? 1.0F : std::min(W / cw, H / ch);
        cw *= k;
        ch *= k;
    } else {
        // The measured size is of the uncropped picture: a cropped generated
        // clip is drawn over the whole canvas instead.
        const bool degenerate_crop = row.crop_w <= 0.0F || row.crop_h <= 0.0F;
        const bool full_frame = row.crop_w == 1.0F && row.crop_h == 1.0F && row.crop_x == 0.0F && row.crop_y == 0.0F;
        if (has_size && (degenerate_crop || full_frame)) {
            cw = static_cast<float>(row.media_width);
            ch = static_cast<float>(row.media_height);
        }
    }
    const float width = row.scale_x * cw;
    const float height = row.scale_y * ch;
    const float theta = row.rotation * kDegreesToRadians;
    const float dx = (0.5F - row.anchor_x) * width;
    const float dy = (0.5F - row.anchor_y) * height;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    ClipPlacement p;
    p.centre_x = row.position_x * W + 0.5F * W + (c * dx - s * dy);
    p.centre_y = row.position_y * H + 0.5F * H + (s * dx + c * dy);
    if (row.media_id.empty() && row.kind == "text") {
        if (row.text_style.align_h == 0) p.centre_x += (width - W) / 2.0F;
        if (row.text_style.align_h == 2) p.centre_x += (W - width) / 2.0F;
        if (row.text_style.align_v == 0) p.centre_y += (height - H) / 2.0F;
        if (row.text_style.align_v == 2) p.centre_y += (H - height) / 2.0F;
    }
    p.width = width;
    p.height = height;
    p.rotation = theta;
    p.opacity = std::clamp(row.opacity, 0.0F, 1.0F);
    return p;
}

bool clip_is_visual(std::string_view kind, std::string_view media_id) noexcept {
    if (!media_id.empty()) return true;
    return kind == "text" || kind == "rect" || kind == "solid" || kind == "ellipse" || kind == "sticker";
}

}  // namespace tarvine::desktop::timeline_ui
