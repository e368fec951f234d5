#include "tarvine/text/effects.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>

#include "blend.hpp"

namespace tarvine::text::effects {
namespace {

using detail::alpha_of;
using detail::blend_pixel;
using detail::Rgb;
using detail::rgb_of;

constexpr float kMaxLen = 4096.0F;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Half away from zero, as every pixel size in the system.
double round_half_away(double v) { return std::round(v); }

float underline_extent(const TextRenderParams& p) {
    if (!p.underline) {
        return 0.0F;
    }
    return finite_or(clampf(0.18F * p.font_size, 0.0F, kMaxLen), 0.0F);
}

float stroke_width(const TextRenderParams& p) {
    if (!p.stroke) {
        return 0.0F;
    }
    return finite_or(clampf(p.stroke->width, 0.0F, kMaxLen), 0.0F);
}

float shadow_blur_px(const TextRenderParams& p) {
    const float f = finite_or(clampf(p.shadow->blur, 0.0F, 1.0F), 0.0F);
    const float s = finite_or(clampf(p.font_size, 0.0F, kMaxLen), 0.0F);
    return f * s;
}

float box_spread(const TextRenderParams& p) {
    const float v = clampf(0.18F * p.font_size, 0.0F, kMaxLen);
    return (std::isfinite(v) && v > 2.0F) ? v : 2.0F;
}

}  // namespace

std::uint32_t effect_margin(const TextRenderParams& p) {
    const float u = underline_extent(p);
    const float w = stroke_width(p);
    float margin = u;
    if (w > 0.0F) {
        margin = std::max(margin, u + w + 1.0F);
    }
    if (p.shadow) {
        const float b = shadow_blur_px(p);
        const float r = b > 0.5F ? 2.0F * std::max(std::round(std::min(b, kMaxLen)), 1.0F) : 0.0F;
        const float dist = finite_or(std::min(std::fabs(p.shadow->distance), kMaxLen), 0.0F);
        margin = std::max(margin, u + w + r + dist / std::sqrt(2.0F) + 1.0F);
    }
    if (p.background) {
        margin = std::max(margin, box_spread(p));
    }
    return static_cast<std::uint32_t>(std::ceil(std::min(margin, kMaxLen)));
}

std::vector<PixelRect> underline_rects(const TextLayout& layout, float font_size, std::uint32_t margin,
                                       std::uint32_t width, std::uint32_t height) {
    struct Group {
        std::uint32_t line;
        float left, right, base;
    };
    std::vector<Group> groups;
    for (const GlyphSprite& s : layout.sprites) {
        if (s.width == 0) {
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.line == s.line; });
        const float right = s.x + static_cast<float>(s.width);
        if (it == groups.end()) {
            groups.push_back({s.line, s.x, right, s.baseline});
        } else {
            it->left = std::min(it->left, s.x);
            it->right = std::max(it->right, right);
            it->base = std::max(it->base, s.baseline);
        }
    }
    const float o = finite_or(clampf(0.08F * font_size, 0.0F, kMaxLen), 0.0F);
    const float tf = clampf(0.06F * font_size, 0.0F, kMaxLen);
    const double t = std::isfinite(tf) ? std::max(round_half_away(tf), 1.0) : 1.0;
    const double m = margin;
    std::vector<PixelRect> out;
    for (const Group& g : groups) {
        const auto cl = [](double v, std::uint32_t hi) {
            return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(hi)));
        };
        PixelRect r;
        r.x0 = cl(std::floor(g.left + m), width);
        r.x1 = cl(std::ceil(g.right + m), width);
        r.y0 = cl(round_half_away(g.base + o + m), height);
        r.y1 = cl(static_cast<double>(r.y0) + t, height);
        if (r.x0 < r.x1 && r.y0 < r.y1) {
            out.push_back(r);
        }
    }
    return out;
}

namespace {

void draw_mask(core::RgbaImage& img, const std::vector<std::uint8_t>& mask, std::uint32_t rgba, std::int64_t dx,
               std::int64_t dy) {
    const std::uint32_t a = alpha_of(rgba);
    if (a == 0 || img.width == 0 || img.height == 0) {
        return;
    }
    const Rgb c = rgb_of(rgba);
    const auto w = static_cast<std::int64_t>(img.width);
    const auto h = static_cast<std::int64_t>(img.height);
    for (std::int64_t y = std::max<std::int64_t>(0, dy); y < std::min(h, h + dy); ++y) {
        const std::int64_t sy = y - dy;
        for (std::int64_t x = std::max<std::int64_t>(0, dx); x < std::min(w, w + dx); ++x) {
            const std::uint32_t m = mask[static_cast<std::size_t>(sy * w + (x - dx))];
            if (m == 0) {
                continue;
            }
            const std::uint32_t v = m * a;
            if (v > 127) {
                blend_pixel(&img.data[static_cast<std::size_t>((y * w + x) * 4)], c,
                            static_cast<std::uint8_t>((v + 127) / 255));
            }
        }
    }
}

// One box blur along rows (stride 1) or columns (stride = width), with the
// edge pixels repeated; a running sum keeps it O(n) whatever the radius.
void box_blur_pass(const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, std::size_t w,
                   std::size_t h, std::int64_t r, bool horizontal) {
    const std::size_t lines = horizontal ? h : w;
    const auto n = static_cast<std::int64_t>(horizontal ? w : h);
    const std::size_t step = horizontal ? 1 : w;
    const std::uint64_t div = static_cast<std::uint64_t>(2 * r + 1);
    for (std::size_t l = 0; l < lines; ++l) {
        const std::size_t base = horizontal ? l * w : l;
        const auto at = [&](std::int64_t k) {
            return static_cast<std::uint64_t>(src[base + static_cast<std::size_t>(std::clamp<std::int64_t>(k, 0, n - 1)) * step]);
        };
        std::uint64_t sum = 0;
        for (std::int64_t k = -r; k <= r; ++k) {
            sum += at(k);
        }
        for (std::int64_t i = 0; i < n; ++i) {
            dst[base + static_cast<std::size_t>(i) * step] =
                static_cast<std::uint8_t>((sum + static_cast<std::uint64_t>(r)) / div);
            sum += at(i + r + 1);
            sum -= at(i - r);
        }
    }
}

// The glyph mask dilated by a disc of radius w: one sliding row maximum per
// chord of the disc, spread up and down by the chord's row offset.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t>& mask, std::size_t w, std::size_t h, float radius) {
    std::vector<std::uint8_t> out(mask.size(), 0);
    std::vector<std::uint8_t> row_max(mask.size(), 0);
    std::deque<std::size_t> dq;
    const double r2 = static_cast<double>(radius) * radius;
    const auto cmax = static_cast<std::int64_t>(std::ceil(radius));
    for (std::int64_t c = 0; c <= cmax && static_cast<double>(c * c) <= r2; ++c) {
        const auto hc = static_cast<std::int64_t>(std::floor(std::sqrt(r2 - static_cast<double>(c * c))));
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* row = &mask[y * w];
            std::uint8_t* dst = &row_max[y * w];
            dq.clear();
            std::int64_t next = 0;  // next column to enter the window
            for (std::int64_t x = 0; x < static_cast<std::int64_t>(w); ++x) {
                const std::int64_t hi = std::min<std::int64_t>(x + hc, static_cast<std::int64_t>(w) - 1);
                for (; next <= hi; ++next) {
                    while (!dq.empty() && row[dq.back()] <= row[next]) {
                        dq.pop_back();
                    }
                    dq.push_back(static_cast<std::size_t>(next));
                }
                while (static_cast<std::int64_t>(dq.front()) < x - hc) {
                    dq.pop_front();
                }
                dst[x] = row[dq.front()];
            }
        }
        const auto cu = static_cast<std::size_t>(c);
        for (std::size_t y = 0; y < h; ++y) {
            std::uint8_t* o = &out[y * w];
            if (y + cu < h) {
                const std::uint8_t* t = &row_max[(y + cu) * w];
                for (std::size_t x = 0; x < w; ++x) {
                    o[x] = std::max(o[x], t[x]);
                }
            }
            if (y >= cu) {
                const std::uint8_t* t = &row_max[(y - cu) * w];
                for (std::size_t x = 0; x < w; ++x) {
                    o[x] = std::max(o[x], t[x]);
                }
            }
        }
    }
    return out;
}

}  // namespace

core::RgbaImage rasterize(const TextLayout& layout, const TextRenderParams& p, std::uint32_t max_side) {
    const std::uint32_t m = effect_margin(p);
    const std::uint64_t w64 = std::min<std::uint64_t>(std::uint64_t{layout.width} + 2ULL * m, 0xFFFFFFFFULL);
    const std::uint64_t h64 = std::min<std::uint64_t>(std::uint64_t{layout.height} + 2ULL * m, 0xFFFFFFFFULL);
    if (w64 > max_side || h64 > max_side || (w64 != 0 && h64 > ((1ULL << 62U) - 1) / w64)) {
        return {};
    }
    const auto W = static_cast<std::uint32_t>(w64);
    const auto H = static_cast<std::uint32_t>(h64);
    const std::size_t w = W;
    const std::size_t h = H;
    core::RgbaImage img = core::RgbaImage::make(W, H);
    std::vector<std::uint8_t> mask(w * h, 0);

    const auto origin = [&](const GlyphSprite& s) {
        return std::pair<std::int64_t, std::int64_t>{static_cast<std::int64_t>(std::round(s.x)) + m,
                                                     static_cast<std::int64_t>(std::round(s.y)) + m};
    };
    // Calls f(target index, sprite pixel) for every inked sprite pixel inside the image.
    const auto each_sprite_pixel = [&](auto&& f) {
        for (const GlyphSprite& s : layout.sprites) {
            if (s.width == 0 || s.height == 0) {
                continue;
            }
            const auto [ox, oy] = origin(s);
            for (std::uint32_t sy = 0; sy < s.height; ++sy) {
                const std::int64_t ty = oy + sy;
                if (ty < 0 || ty >= static_cast<std::int64_t>(h)) {
                    continue;
                }
                for (std::uint32_t sx = 0; sx < s.width; ++sx) {
                    const std::int64_t tx = ox + sx;
                    const std::uint8_t* px = &s.pixels[(std::size_t{sy} * s.width + sx) * 4];
                    if (px[3] == 0 || tx < 0 || tx >= static_cast<std::int64_t>(w)) {
                        continue;
                    }
                    f(static_cast<std::size_t>(ty) * w + static_cast<std::size_t>(tx), px);
                }
            }
        }
    };

    each_sprite_pixel([&](std::size_t i, const std::uint8_t* px) { mask[i] = std::max(mask[i], px[3]); });
    if (p.underline) {
        for (const PixelRect& r : underline_rects(layout, p.font_size, m, W, H)) {
            for (std::uint32_t y = r.y0; y < r.y1; ++y) {
                std::fill_n(&mask[y * w + r.x0], r.x1 - r.x0, std::uint8_t{255});
            }
        }
    }

    if (p.background && alpha_of(p.background->rgba) != 0) {
        const double sp = box_spread(p);
        const double x0 = m - sp;
        const double y0 = m - sp;
        const double x1 = m + static_cast<double>(layout.width) + sp;
        const double y1 = m + static_cast<double>(layout.height) + sp;
        if (x0 < x1 && y0 < y1) {
            const double radius = finite_or(clampf(p.background->radius, 0.0F, 1.0F), 0.0F);
            const double r = std::min(x1 - x0, y1 - y0) / 2.0 * radius;
            const double cx = (x0 + x1) / 2.0;
            const double cy = (y0 + y1) / 2.0;
            const double hw = (x1 - x0) / 2.0;
            const double hh = (y1 - y0) / 2.0;
            const Rgb c = rgb_of(p.background->rgba);
            const double ca = alpha_of(p.background->rgba);
            const auto row_end = static_cast<std::size_t>(std::min(std::ceil(y1), static_cast<double>(h)));
            const auto col_end = static_cast<std::size_t>(std::min(std::ceil(x1), static_cast<double>(w)));
            for (auto row = static_cast<std::size_t>(std::max(std::floor(y0), 0.0)); row < row_end; ++row) {
                for (auto col = static_cast<std::size_t>(std::max(std::floor(x0), 0.0)); col < col_end; ++col) {
                    const double qx = std::fabs(static_cast<double>(col) + 0.5 - cx) - hw + r;
                    const double qy = std::fabs(static_cast<double>(row) + 0.5 - cy) - hh + r;
                    const double d = std::min(std::max(qx, qy), 0.0) +
                                     std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
                    const double cov = std::clamp(0.5 - d, 0.0, 1.0);
                    if (cov > 0.0) {
                        const double a = std::min(std::round(cov * ca), 255.0);
                        if (a > 0.0) {
                            blend_pixel(&img.data[(row * w + col) * 4], c, static_cast<std::uint8_t>(a));
                        }
                    }
                }
            }
        }
    }

    std::vector<std::uint8_t> stroke;
    if (p.stroke) {
        const float sw = std::min(p.stroke->width, kMaxLen);
        if (std::isfinite(sw) && sw > 0.0F) {
            stroke = dilate(mask, w, h, sw);
        }
    }

    if (p.shadow) {
        std::vector<std::uint8_t> src = stroke.empty() ? mask : stroke;
        const float b = shadow_blur_px(p);
        if (std::isfinite(b) && b > 0.5F) {
            const auto r = static_cast<std::int64_t>(std::max(std::round(std::min(b, kMaxLen)), 1.0F));
            std::vector<std::uint8_t> scratch(src.size(), 0);
            for (int round = 0; round < 2; ++round) {
                box_blur_pass(src, scratch, w, h, r, true);
                box_blur_pass(scratch, src, w, h, r, false);
            }
        }
        const float dist = p.shadow->distance;
        const std::int64_t d =
            std::isfinite(dist)
                ? static_cast<std::int64_t>(std::round(clampf(dist, -kMaxLen, kMaxLen) / std::sqrt(2.0F)))
                : 0;
        draw_mask(img, src, p.shadow->rgba, d, d);
    }
    if (!stroke.empty()) {
        draw_mask(img, stroke, p.stroke->rgba, 0, 0);
    }

    each_sprite_pixel([&](std::size_t i, const std::uint8_t* px) {
        blend_pixel(&img.data[i * 4], Rgb{px[0], px[1], px[2]}, px[3]);
    });

    if (p.underline && alpha_of(p.fill) != 0) {
        const Rgb c = rgb_of(p.fill);
        const std::uint8_t a = alpha_of(p.fill);
        for (const PixelRect& r : underline_rects(layout, p.font_size, m, W, H)) {
            for (std::uint32_t y = r.y0; y < r.y1; ++y) {
                for (std::uint32_t x = r.x0; x < r.x1; ++x) {
                    blend_pixel(&img.data[(y * w + x) * 4], c, a);
                }
            }
        }
    }
    return img;
}

}  // namespace tarvine::text::effects
