#include "tarvine/text/text_system.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>

#include "blend.hpp"
#include "font_engine.hpp"
#include "tarvine/text/effects.hpp"

namespace tarvine::text {
namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Everything that changes the glyphs and their places; decorations and the
// vertical alignment stay out, so a changing shadow reuses the layout.
struct LayoutKey {
    std::string text;
    std::string family;
    std::optional<std::uint32_t> wrap_width;
    std::uint32_t font_size = 0;
    std::uint32_t line_height = 0;
    std::uint32_t fill = 0;
    std::uint32_t letter_spacing = 0;
    bool bold = false;
    bool italic = false;
    TextAlignH align_h = TextAlignH::Left;
    bool operator==(const LayoutKey&) const = default;
};

struct RasterKey {
    LayoutKey layout;
    std::optional<std::array<std::uint32_t, 3>> shadow;
    std::optional<std::array<std::uint32_t, 2>> stroke;
    std::optional<std::array<std::uint32_t, 2>> background;
    bool underline = false;
    bool operator==(const RasterKey&) const = default;
};

LayoutKey layout_key(std::string_view text, const TextRenderParams& p) {
    LayoutKey k;
    k.text = text;
    k.family = p.family;
    if (p.wrap_width) {
        k.wrap_width = bits(*p.wrap_width);
    }
    k.font_size = bits(p.font_size);
    k.line_height = bits(p.line_height);
    k.fill = p.fill;
    k.letter_spacing = bits(p.letter_spacing);
    k.bold = p.bold;
    k.italic = p.italic;
    k.align_h = p.align_h;
    return k;
}

RasterKey raster_key(std::string_view text, const TextRenderParams& p) {
    RasterKey k{layout_key(text, p), {}, {}, {}, p.underline};
    if (p.shadow) {
        k.shadow = std::array{p.shadow->rgba, bits(p.shadow->blur), bits(p.shadow->distance)};
    }
    if (p.stroke) {
        k.stroke = std::array{p.stroke->rgba, bits(p.stroke->width)};
    }
    if (p.background) {
        k.background = std::array{p.background->rgba, bits(p.background->radius)};
    }
    return k;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6U) + (h >> 2U);
    h ^= h >> 31U;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h;
}

// Keys drawn at random per system, so outside text cannot aim at one bucket.
struct KeyedHash {
    std::uint64_t seed = 0;
    std::uint64_t layout(const LayoutKey& k) const {
        std::uint64_t h = mix(seed, std::hash<std::string>{}(k.text));
        h = mix(h, std::hash<std::string>{}(k.family));
        h = mix(h, k.wrap_width ? (std::uint64_t{*k.wrap_width} | (1ULL << 32U)) : 0);
        h = mix(h, (std::uint64_t{k.font_size} << 32U) | k.line_height);
        h = mix(h, (std::uint64_t{k.fill} << 32U) | k.letter_spacing);
        h = mix(h, (k.bold ? 1U : 0U) | (k.italic ? 2U : 0U) | (static_cast<unsigned>(k.align_h) << 2U));
        return h;
    }
    std::size_t operator()(const LayoutKey& k) const { return static_cast<std::size_t>(layout(k)); }
    std::size_t operator()(const RasterKey& k) const {
        std::uint64_t h = layout(k.layout);
        if (k.shadow) {
            h = mix(h, (std::uint64_t{(*k.shadow)[0]} << 32U) | (*k.shadow)[1]);
            h = mix(h, (*k.shadow)[2] | (1ULL << 40U));
        }
        if (k.stroke) {
            h = mix(h, (std::uint64_t{(*k.stroke)[0]} << 32U) | (*k.stroke)[1]);
        }
        if (k.background) {
            h = mix(h, ((std::uint64_t{(*k.background)[0]} << 32U) | (*k.background)[1]) ^ 0x5555ULL);
        }
        return static_cast<std::size_t>(mix(h, k.underline ? 1 : 0));
    }
};

constexpr std::size_t kCacheEntries = 64;

template <class Map, class Key, class Value>
void insert_bounded(Map& map, Key key, Value value) {
    if (map.size() >= kCacheEntries) {
        map.clear();
    }
    map.insert_or_assign(std::move(key), std::move(value));
}

std::uint64_t random_seed() {
    std::random_device rd;
    return (std::uint64_t{rd()} << 32U) ^ rd();
}

}  // namespace

struct TextSystem::Impl {
    detail::FontEngine engine;
    std::unordered_map<LayoutKey, TextLayout, KeyedHash> layouts{16, KeyedHash{random_seed()}};
    std::unordered_map<RasterKey, core::RgbaImage, KeyedHash> rasters{16, KeyedHash{random_seed()}};
    TextCacheStats stats;
    std::uint32_t max_side = std::numeric_limits<std::uint32_t>::max();
};

TextSystem::TextSystem() : impl_(std::make_unique<Impl>()) {}
TextSystem::~TextSystem() = default;
TextSystem::TextSystem(TextSystem&&) noexcept = default;
TextSystem& TextSystem::operator=(TextSystem&&) noexcept = default;

TextCacheStats TextSystem::cache_stats() const {
    TextCacheStats s = impl_->stats;
    s.layout_entries = impl_->layouts.size();
    s.raster_entries = impl_->rasters.size();
    return s;
}

void TextSystem::set_max_raster_side(std::uint32_t side) { impl_->max_side = side; }
std::uint32_t TextSystem::max_raster_side() const { return impl_->max_side; }

namespace {

struct Cluster {
    std::uint32_t line = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    float pen_x = 0.0F;
    float top = 0.0F;
    float baseline = 0.0F;
    bool inked = false;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    struct Inked {
        std::int32_t x0, y0;
        detail::GlyphKey key;
    };
    std::vector<Inked> glyphs;
};

void paint_glyph(GlyphSprite& sprite, std::int32_t ox, std::int32_t oy, const detail::GlyphImage& img,
                 std::uint32_t fill) {
    const detail::Rgb fill_rgb = detail::rgb_of(fill);
    const std::uint32_t fill_a = detail::alpha_of(fill);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        for (std::uint32_t x = 0; x < img.width; ++x) {
            std::uint32_t a = 0;
            detail::Rgb c = fill_rgb;
            const std::size_t i = std::size_t{y} * img.width + x;
            if (img.kind == detail::GlyphKind::Coverage) {
                a = img.data[i] * fill_a;
            } else {
                a = img.data[i * 4 + 3] * fill_a;
                c = {img.data[i * 4], img.data[i * 4 + 1], img.data[i * 4 + 2]};
            }
            if (a <= 127) {
                continue;
            }
            const auto tx = static_cast<std::size_t>(ox + static_cast<std::int32_t>(x));
            const auto ty = static_cast<std::size_t>(oy + static_cast<std::int32_t>(y));
            detail::blend_pixel(&sprite.pixels[(ty * sprite.width + tx) * 4], c,
                                static_cast<std::uint8_t>((a + 127) / 255));
        }
    }
}

}  // namespace

TextLayout layout(TextSystem& system, std::string_view text, const TextRenderParams& params) {
    TextSystem::Impl& s = system.impl();
    LayoutKey key = layout_key(text, params);
    if (auto it = s.layouts.find(key); it != s.layouts.end()) {
        ++s.stats.layout_hits;
        return it->second;
    }
    ++s.stats.layout_misses;

    detail::BufferRequest req;
    req.text = text;
    req.family = params.family;
    req.font_size = std::max(params.font_size, 1.0F);
    req.line_height = std::max(params.line_height, 1.0F);
    if (std::isnan(req.font_size) || std::isinf(req.font_size)) {
        req.font_size = 1.0F;
    }
    if (!std::isfinite(req.line_height)) {
        req.line_height = req.font_size;
    }
    req.letter_spacing =
        std::isfinite(params.letter_spacing) ? std::clamp(params.letter_spacing, -4096.0F, 4096.0F) : 0.0F;
    req.bold = params.bold;
    req.italic = params.italic;
    req.align = params.align_h;
    if (params.wrap_width) {
        req.width = *params.wrap_width;
    }
    std::vector<detail::VisualLine> lines = s.engine.lay_out(req);
    if (!params.wrap_width && params.align_h != TextAlignH::Left && lines.size() >= 2) {
        float widest = 0.0F;
        for (const auto& l : lines) {
            if (!std::isnan(l.width)) {
                widest = std::max(widest, l.width);
            }
        }
        if (widest > 0.0F) {
            req.width = std::ceil(widest) + 1.0F;
            lines = s.engine.lay_out(req);
        }
    }

    std::vector<Cluster> clusters;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const detail::VisualLine& line = lines[li];
        for (const detail::PlacedGlyph& g : line.glyphs) {
            const auto line_no = static_cast<std::uint32_t>(li);
            if (clusters.empty() || clusters.back().line != line_no || clusters.back().start != g.text_start ||
                clusters.back().end != g.text_end) {
                Cluster c;
                c.line = line_no;
                c.start = g.text_start;
                c.end = g.text_end;
                c.pen_x = g.pen_x;
                c.top = line.top;
                c.baseline = line.baseline;
                clusters.push_back(c);
            }
            const detail::GlyphImage* img = s.engine.glyph_image(g.key);
            if (img == nullptr || img->width == 0 || img->height == 0) {
                continue;
            }
            Cluster& c = clusters.back();
            const std::int32_t x0 = g.x + img->left;
            const std::int32_t y0 = g.y - img->top;
            const std::int32_t x1 = x0 + static_cast<std::int32_t>(img->width);
            const std::int32_t y1 = y0 + static_cast<std::int32_t>(img->height);
            if (!c.inked) {
                c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
                c.inked = true;
            } else {
                c.x0 = std::min(c.x0, x0), c.y0 = std::min(c.y0, y0);
                c.x1 = std::max(c.x1, x1), c.y1 = std::max(c.y1, y1);
            }
            c.glyphs.push_back({x0, y0, g.key});
        }
    }

    TextLayout out;
    bool any = false;
    std::int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    for (const Cluster& c : clusters) {
        if (!c.inked) {
            continue;
        }
        if (!any) {
            bx0 = c.x0, by0 = c.y0, bx1 = c.x1, by1 = c.y1;
            any = true;
        } else {
            bx0 = std::min(bx0, c.x0), by0 = std::min(by0, c.y0);
            bx1 = std::max(bx1, c.x1), by1 = std::max(by1, c.y1);
        }
    }
    if (any) {
        out.width = static_cast<std::uint32_t>(bx1 - bx0);
        out.height = static_cast<std::uint32_t>(by1 - by0);
    } else {
        bx0 = by0 = 0;
    }
    const auto fx = static_cast<float>(bx0);
    const auto fy = static_cast<float>(by0);
    for (const Cluster& c : clusters) {
        GlyphSprite sp;
        sp.text_start = c.start;
        sp.text_end = c.end;
        sp.line = c.line;
        sp.baseline = c.baseline - fy;
        if (c.inked) {
            sp.width = static_cast<std::uint32_t>(c.x1 - c.x0);
            sp.height = static_cast<std::uint32_t>(c.y1 - c.y0);
            sp.pixels.assign(std::size_t{sp.width} * sp.height * 4, 0);
            sp.x = static_cast<float>(c.x0) - fx;
            sp.y = static_cast<float>(c.y0) - fy;
            for (const Cluster::Inked& g : c.glyphs) {
                if (const detail::GlyphImage* img = s.engine.glyph_image(g.key)) {
                    paint_glyph(sp, g.x0 - c.x0, g.y0 - c.y0, *img, params.fill);
                }
            }
        } else {
            sp.x = c.pen_x - fx;
            sp.y = c.top - fy;
        }
        out.sprites.push_back(std::move(sp));
    }
    std::stable_sort(out.sprites.begin(), out.sprites.end(), [](const GlyphSprite& a, const GlyphSprite& b) {
        return a.line != b.line ? a.line < b.line : a.text_start < b.text_start;
    });
    insert_bounded(s.layouts, std::move(key), out);
    return out;
}

core::RgbaImage render_text_layer(TextSystem& system, std::string_view text, const TextRenderParams& params) {
    TextSystem::Impl& s = system.impl();
    RasterKey key = raster_key(text, params);
    if (auto it = s.rasters.find(key); it != s.rasters.end()) {
        ++s.stats.raster_hits;
        return it->second;
    }
    ++s.stats.raster_misses;
    const TextLayout l = layout(system, text, params);
    core::RgbaImage img;
    if (l.width != 0 && l.height != 0) {
        img = effects::rasterize(l, params, s.max_side);
    }
    insert_bounded(s.rasters, std::move(key), img);
    return img;
}

AnimatedTextRaster layout_with_effects(const TextLayout& l, const TextRenderParams& params) {
    AnimatedTextRaster out;
    out.width = l.width;
    out.height = l.height;
    if (l.width == 0 || l.height == 0) {
        return out;
    }
    // Each sprite keeps its own stroke and shadow; the box and the underline
    // span the block, so they go to the underlay.
    TextRenderParams per = params;
    per.background.reset();
    per.underline = false;
    const std::uint32_t m = effects::effect_margin(per);
    for (const GlyphSprite& sp : l.sprites) {
        if (m == 0 || sp.width == 0 || sp.height == 0) {
            out.sprites.push_back(sp);
            continue;
        }
        TextLayout one;
        one.width = sp.width;
        one.height = sp.height;
        GlyphSprite local = sp;
        local.x = 0.0F;
        local.y = 0.0F;
        local.baseline = sp.baseline - sp.y;
        one.sprites.push_back(std::move(local));
        core::RgbaImage img = effects::rasterize(one, per);
        GlyphSprite ns;
        ns.pixels = std::move(img.data);
        ns.width = img.width;
        ns.height = img.height;
        ns.text_start = sp.text_start;
        ns.text_end = sp.text_end;
        ns.line = sp.line;
        ns.baseline = sp.baseline;
        ns.x = sp.x - static_cast<float>(m);
        ns.y = sp.y - static_cast<float>(m);
        out.sprites.push_back(std::move(ns));
    }
    if (params.background || params.underline) {
        // The underlay: the box and the underline in the fill colour, with no
        // glyph images, so a character fade does not show the whole text early.
        TextRenderParams under = params;
        under.shadow.reset();
        under.stroke.reset();
        TextLayout bare;
        bare.width = l.width;
        bare.height = l.height;
        for (const GlyphSprite& sp : l.sprites) {
            GlyphSprite e = sp;
            std::fill(e.pixels.begin(), e.pixels.end(), std::uint8_t{0});
            bare.sprites.push_back(std::move(e));
        }
        core::RgbaImage img = effects::rasterize(bare, under);
        bool ink = false;
        for (std::size_t i = 3; i < img.data.size(); i += 4) {
            if (img.data[i] != 0) {
                ink = true;
                break;
            }
        }
        if (img.width != 0 && img.height != 0 && ink) {
            const auto mu = static_cast<float>(effects::effect_margin(under));
            out.underlay = std::move(img);
            out.underlay_x = -mu;
            out.underlay_y = -mu;
        }
    }
    return out;
}

std::vector<std::string> catalog_fonts() {
    std::vector<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return names;
    }
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = FcFontList(config, pat, os);
    if (fs != nullptr) {
        for (int i = 0; i < fs->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
                names.emplace_back(reinterpret_cast<const char*>(family));
            }
        }
        FcFontSetDestroy(fs);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    FcConfigDestroy(config);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace tarvine::text
