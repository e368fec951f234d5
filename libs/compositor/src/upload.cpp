#include "tarvine/compositor/upload.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <libswscale/swscale.h>
}

#include "tarvine/decoder/frame.hpp"

namespace tarvine::compositor {
namespace {

std::uint32_t fit_side(double v, std::uint32_t limit) {
    const double r = std::round(v);
    std::uint32_t s = r >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max()
                                         : (r <= 0.0 ? 0U : static_cast<std::uint32_t>(r));
    s = std::max<std::uint32_t>(s, 1);
    return std::min(s, limit);
}

bool lanczos_resize(const std::uint8_t* src, std::uint32_t sw, std::uint32_t sh, std::uint8_t* dst,
                    std::uint32_t dw, std::uint32_t dh) {
    SwsContext* ctx = sws_getContext(static_cast<int>(sw), static_cast<int>(sh), AV_PIX_FMT_RGBA,
                                     static_cast<int>(dw), static_cast<int>(dh), AV_PIX_FMT_RGBA,
                                     SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
                                     nullptr);
    if (ctx == nullptr) {
        return false;
    }
    const std::uint8_t* src_planes[4] = {src, nullptr, nullptr, nullptr};
    const int src_stride[4] = {static_cast<int>(sw * 4), 0, 0, 0};
    std::uint8_t* dst_planes[4] = {dst, nullptr, nullptr, nullptr};
    const int dst_stride[4] = {static_cast<int>(dw * 4), 0, 0, 0};
    const int rows = sws_scale(ctx, src_planes, src_stride, 0, static_cast<int>(sh), dst_planes, dst_stride);
    sws_freeContext(ctx);
    return rows > 0;
}

}  // namespace

std::expected<std::uint64_t, CompositorError> check_rgba_bitmap(const core::RgbaImage& image) {
    if (image.width == 0 || image.height == 0) {
        return std::unexpected(CompositorError::malformed(fmt::format("rgba bitmap is {}x{}", image.width, image.height)));
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * image.height;
    if (pixels > (std::uint64_t{1} << 62) - 1) {
        return std::unexpected(CompositorError::malformed("rgba bitmap size overflow"));
    }
    const std::uint64_t bytes = pixels * 4;
    if (image.data.size() < bytes) {
        return std::unexpected(CompositorError::malformed(
            fmt::format("rgba bitmap: {} bytes < {}\u00d7{}\u00d74", image.data.size(), image.width, image.height)));
    }
    return bytes;
}

std::expected<PreparedRgba, CompositorError> prepare_rgba_upload(const core::RgbaImage& image,
                                                                 std::uint64_t byte_count,
                                                                 std::uint32_t limit) {
    PreparedRgba out;
    out.bytes.assign(byte_count, 0);
    const std::size_t pixels = std::min<std::size_t>(image.data.size(), byte_count) / 4;
    const std::uint8_t* s = image.data.data();
    std::uint8_t* d = out.bytes.data();
    for (std::size_t i = 0; i < pixels; ++i, s += 4, d += 4) {
        const unsigned a = s[3];
        d[0] = static_cast<std::uint8_t>((s[0] * a + 127) / 255);
        d[1] = static_cast<std::uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<std::uint8_t>((s[2] * a + 127) / 255);
        d[3] = static_cast<std::uint8_t>(a);
    }
    if (limit >= image.width && limit >= image.height) {
        out.width = image.width;
        out.height = image.height;
        return out;
    }
    if (limit == 0) {
        return std::unexpected(CompositorError::malformed("GPU reports a zero 2D texture limit"));
    }
    const double f = std::min(static_cast<double>(limit) / image.width, static_cast<double>(limit) / image.height);
    const std::uint32_t w = fit_side(image.width * f, limit);
    const std::uint32_t h = fit_side(image.height * f, limit);
    std::uint64_t need = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(image.width) * image.height, std::uint64_t{4}, &need) ||
        byte_count < need) {
        return std::unexpected(CompositorError::malformed("invalid RGBA upload buffer"));
    }
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(w) * h * 4);
    if (!lanczos_resize(out.bytes.data(), image.width, image.height, scaled.data(), w, h)) {
        return std::unexpected(CompositorError::malformed("invalid RGBA upload buffer"));
    }
    out.bytes = std::move(scaled);
    out.width = w;
    out.height = h;
    return out;
}

std::expected<std::vector<PlaneSpec>, CompositorError> check_yuv_planes(const decoder::DecodedFrame& frame,
                                                                        std::uint32_t limit) {
    using decoder::PixelFormat;
    const std::uint32_t w = frame.coded_width;
    const std::uint32_t h = frame.coded_height;
    if (w > limit || h > limit) {
        return std::unexpected(CompositorError::unsupported(
            fmt::format("{}x{} frame exceeds the GPU texture limit of {} px", w, h, limit)));
    }
    const std::uint32_t cw = w - w / 2;
    const std::uint32_t ch = h - h / 2;
    std::vector<PlaneSpec> specs;
    if (frame.pixel_format == PixelFormat::Nv12) {
        specs = {{"y", 1, w, h}, {"uv", 2, cw, ch}};
    } else if (frame.pixel_format == PixelFormat::Yuv420p) {
        specs = {{"y", 1, w, h}, {"u", 1, cw, ch}, {"v", 1, cw, ch}};
    } else {
        return std::unexpected(CompositorError::unsupported(fmt::format(
            "{} is not handled by the compositor yet (8-bit NV12 / I420 only)", decoder::to_string(frame.pixel_format))));
    }
    const auto* planes = frame.planes();
    const std::size_t got = planes == nullptr ? 0 : planes->size();
    if (got != specs.size()) {
        return std::unexpected(CompositorError::malformed(
            fmt::format("{} needs {} planes, got {}", decoder::to_string(frame.pixel_format), specs.size(), got)));
    }
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const decoder::Plane& p = (*planes)[i];
        const PlaneSpec& spec = specs[i];
        std::size_t total = 0;
        if (__builtin_mul_overflow(p.stride, std::size_t{spec.height}, &total)) {
            return std::unexpected(CompositorError::malformed("plane size overflow"));
        }
        const std::uint64_t row = static_cast<std::uint64_t>(spec.width) * spec.texel_bytes;
        if (p.stride < row) {
            return std::unexpected(CompositorError::malformed(
                fmt::format("{} plane: stride {} < {} bytes per row", spec.label, p.stride, row)));
        }
        if (p.data.size() < total) {
            return std::unexpected(CompositorError::malformed(fmt::format(
                "{} plane: {} bytes < stride {} \u00d7 {} rows", spec.label, p.data.size(), p.stride, spec.height)));
        }
    }
    return specs;
}

bool effect_is_noop(std::string_view id, std::span<const float> s) {
    const std::size_t n = s.size();
    // A comparison with NaN is false, so NaN never makes an effect a no-op.
    if (id == "duotone") {
        return n <= 8 || s[8] <= 0.0F;
    }
    if (id == "color_overlay") {
        return n <= 6 || s[6] <= 0.0F;
    }
    if (id == "vignette" || id == "gaussian_blur") {
        return n == 0 || s[0] <= 0.0F;
    }
    if (id == "pixelate") {
        return n == 0 || s[0] <= 1.0F;
    }
    return true;
}

bool needs_offscreen(const CompositorLayer& layer) {
    const bool styled = layer.shadow.enabled || layer.glow.present != 0 || layer.outline.present == 1 ||
                        (layer.background.enabled && layer.background.color.a != 0);
    const bool effects = std::any_of(layer.effects.begin(), layer.effects.end(),
                                     [](const EffectRef& e) { return !effect_is_noop(e.effect_id, e.params); });
    return !layer.instances.empty() || layer.lut.has_value() || layer.blend_mode != 0 || styled || effects;
}

}  // namespace tarvine::compositor

namespace tarvine::compositor {

std::expected<PackedGlyphAtlas, CompositorError> pack_glyph_atlas(std::span<const core::RgbaImage> bitmaps,
                                                                  std::uint32_t cap) {
    cap = std::min<std::uint32_t>(cap, 4096);
    std::uint32_t side = std::min<std::uint32_t>(1024, cap);
    PackedGlyphAtlas atlas;
    for (;;) {
        atlas.side = side;
        atlas.pixels.assign(std::size_t{side} * side * 4, 0);
        atlas.uv_rects.clear();
        const std::uint64_t s = side;
        std::uint64_t x = 1;
        std::uint64_t y = 1;
        std::uint64_t h = 0;
        bool fits = true;
        for (const core::RgbaImage& b : bitmaps) {
            const std::uint64_t w = b.width;
            const std::uint64_t g = b.height;
            if (w == 0 || g == 0) {
                atlas.uv_rects.push_back({0.0F, 0.0F, 0.0F, 0.0F});
                continue;
            }
            if (w > std::numeric_limits<std::uint64_t>::max() / 4 / g) {
                return std::unexpected(CompositorError::malformed("glyph bitmap size overflow"));
            }
            if (b.data.size() < w * g * 4) {
                return std::unexpected(CompositorError::malformed(
                    fmt::format("glyph bitmap: {} bytes < {}×{}×4", b.data.size(), b.width, b.height)));
            }
            if (w + 3 > s || g + 3 > s) {
                fits = false;
                break;
            }
            if (x + w + 3 > s) {
                x = 1;
                y += h;
                h = 0;
            }
            if (y + g + 3 > s) {
                fits = false;
                break;
            }
            const bool new_row = x == 1;
            for (std::uint64_t r = 0; r < g; ++r) {
                const std::uint8_t* src = &b.data[r * w * 4];
                std::uint8_t* dst = &atlas.pixels[((y + 1 + r) * s + x + 1) * 4];
                for (std::uint64_t c = 0; c < w; ++c) {
                    const std::uint8_t a = src[c * 4 + 3];
                    for (int k = 0; k < 3; ++k) {
                        if (a == 255) {
                            dst[c * 4 + k] = src[c * 4 + k];
                        } else if (a == 0) {
                            dst[c * 4 + k] = 0;
                        } else {
                            const float v = std::round(static_cast<float>(src[c * 4 + k]) * a / 255.0F);
                            dst[c * 4 + k] = static_cast<std::uint8_t>(std::clamp(v, 0.0F, 255.0F));
                        }
                    }
                    dst[c * 4 + 3] = a;
                }
            }
            const auto fs = static_cast<float>(s);
            atlas.uv_rects.push_back({static_cast<float>(x + 1) / fs, static_cast<float>(y + 1) / fs,
                                      static_cast<float>(x + 1 + w) / fs, static_cast<float>(y + 1 + g) / fs});
            h = new_row ? g + 2 : std::max(h, g + 2);
            x += w + 2;
        }
        if (fits) {
            return atlas;
        }
        if (side >= cap) {
            return std::unexpected(CompositorError::malformed(fmt::format("glyph atlas does not fit in {}×{}", cap, cap)));
        }
        side = std::min(side * 2, cap);
    }
}

}  // namespace tarvine::compositor
