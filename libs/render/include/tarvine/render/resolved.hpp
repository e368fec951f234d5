#pragma once

// A project resolved at one time: the items visible there in drawing order,
// every animated value already sampled and every length in canvas pixels.
// Realisation fetches pixels for these items and never looks at keyframes,
// presets or the timeline again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvine/compositor/layer.hpp"
#include "tarvine/core/time.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/shape.hpp"
#include "tarvine/text/text_request.hpp"

namespace tarvine::render {

using compositor::Rgba8;

// A heap-held value that copies deeply; lets an item hold items.
template <class T>
class Box {
public:
    Box() : p_(std::make_unique<T>()) {}
    explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) {
            p_ = std::make_unique<T>(*o.p_);
        }
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

// An effect instance sampled at one time: its values in the order of the
// effect definition's parameters (a colour gives four values, bytes / 255).
struct SampledEffect {
    std::string effect_id;
    std::vector<float> values;
    bool operator==(const SampledEffect&) const = default;
};

// Filter and colour adjustments combined; present unless all eleven are 0.
struct ItemLook {
    std::uint32_t present = 0;
    compositor::GradeValues values;
    bool operator==(const ItemLook&) const = default;
};

struct ItemLut {
    std::string path;
    float intensity = 0.0F;
    bool operator==(const ItemLut&) const = default;
};

struct ItemChromaKey {
    float strength = 0.0F;
    float shadow = 0.0F;
    std::array<std::uint8_t, 3> key{};
    bool operator==(const ItemChromaKey&) const = default;
};

struct ItemMask {
    std::array<float, 2> center{0.0F, 0.0F};
    std::array<float, 2> size{1.0F, 1.0F};
    float feather = 0.0F;
    float rotation = 0.0F;  // radians
    float roundness = 0.0F;
    std::uint8_t kind = 0;  // the model's MaskKind
    bool invert = false;
    bool operator==(const ItemMask&) const = default;
};

// Layer styles in canvas pixels. `shadow` is 0 off, 1 on, or kNoStyles when
// the item has no style at all; the other three are present flags.
struct ItemStyles {
    static constexpr std::uint32_t kNoStyles = 2;

    std::uint32_t shadow = kNoStyles;
    std::array<float, 2> shadow_offset{0.0F, 0.0F};
    Rgba8 shadow_color;
    float shadow_blur = 0.0F;
    std::uint32_t glow = 0;
    Rgba8 glow_color;
    float glow_radius = 0.0F;
    float glow_intensity = 0.0F;
    std::uint32_t outline = 0;
    Rgba8 outline_color;
    float outline_width = 0.0F;
    std::uint32_t background = 0;
    Rgba8 background_color;
    float background_padding = 0.0F;
    float background_radius = 0.0F;

    [[nodiscard]] bool any() const { return shadow != kNoStyles; }
    bool operator==(const ItemStyles&) const = default;
};

// One glyph's share of a per-character animation.
struct GlyphMotion {
    float offset_x = 0.0F;  // px
    float offset_y = 0.0F;
    float scale = 1.0F;
    float rotation = 0.0F;  // radians
    float opacity = 1.0F;
    bool operator==(const GlyphMotion&) const = default;
};

// A per-character animation of a text item.
struct TextAnimation {
    std::string preset;
    float progress = 0.0F;
    float intensity = 1.0F;
    float stagger = 1.0F;
    std::uint8_t phase = 0;  // 0 in, 1 out, 2 combo (any other value acts as combo)

    // The motion of glyph i of n, at x = i / n.
    [[nodiscard]] GlyphMotion glyph_motion(float x, std::uint32_t i) const;
    // One motion per glyph sprite, in reading order.
    [[nodiscard]] std::vector<GlyphMotion> glyph_motions(std::size_t sprite_count) const;

    bool operator==(const TextAnimation&) const = default;
};

struct ResolvedItem;

// What an item draws.
namespace content {
struct Video {
    core::RationalTime source_time;
    models::MediaId media;
    bool operator==(const Video&) const = default;
};
struct Image {
    models::MediaId media;
    bool operator==(const Image&) const = default;
};
struct Sticker {
    std::string asset;
    double local_seconds = 0.0;
    bool operator==(const Sticker&) const = default;
};
struct Lottie {
    std::string path;
    double local_seconds = 0.0;
    bool operator==(const Lottie&) const = default;
};
struct Text {
    std::string text;  // after the style's letter case
    text::TextRenderParams params;
    std::optional<TextAnimation> animation;
    bool operator==(const Text&) const = default;
};
struct SolidColor {
    Rgba8 color;
    bool operator==(const SolidColor&) const = default;
};
// Uses the item's effects, look and LUT on what lies below.
struct Adjustment {
    bool operator==(const Adjustment&) const = default;
};
// Drawn analytically as a signed-distance field; `margin` px on each side.
struct Shape {
    std::optional<compositor::SdfStroke> stroke;
    compositor::SdfShape shape;
    Rgba8 fill;
    float margin = 0.0F;
    bool operator==(const Shape&) const = default;
};
// Rasterised on the CPU at `unit_scale` px per authored unit.
struct Path {
    std::vector<models::ShapePathPoint> points;
    bool closed = false;
    std::optional<compositor::SdfStroke> stroke;
    Rgba8 fill;
    float unit_scale = 1.0F;
    bool operator==(const Path&) const = default;
};
struct Transition {
    std::string transition_id;
    Box<ResolvedItem> outgoing;
    Box<ResolvedItem> incoming;
    float progress = 0.0F;
};
}  // namespace content

using ItemContent = std::variant<content::Video, content::Image, content::Sticker, content::Lottie,
                                 content::Text, content::SolidColor, content::Adjustment,
                                 content::Shape, content::Path, content::Transition>;

struct ResolvedItem {
    std::optional<models::ClipId> clip;  // absent only for a transition
    std::vector<SampledEffect> effects;
    std::vector<compositor::LayerPlacement> motion_samples;  // filled only in motion-blur mode
    std::optional<ItemLut> lut;
    ItemContent content{content::Adjustment{}};
    std::optional<ItemChromaKey> chroma_key;
    ItemLook look;
    ItemStyles styles;
    std::optional<ItemMask> mask;
    std::array<float, 2> position{0.0F, 0.0F};  // canvas px of the anchor point
    std::array<float, 2> anchor{0.5F, 0.5F};    // fraction of the item's size
    std::array<float, 4> uv_rect{0.0F, 0.0F, 1.0F, 1.0F};  // left, top, right, bottom; flips applied
    // Set when the size comes from a raster made later (text, paths): `size`
    // then holds the scale factors for the raster's own size.
    bool raster_sized = false;
    std::array<float, 2> size{0.0F, 0.0F};
    float rotation = 0.0F;  // radians
    float opacity = 1.0F;
    std::uint8_t blend_mode = 0;

    template <class C>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<C>(content);
    }
    template <class C>
    [[nodiscard]] const C* get() const {
        return std::get_if<C>(&content);
    }
};

struct ResolvedFrame {
    std::vector<ResolvedItem> items;  // drawing order, lowest first
    std::int64_t tick = 0;            // at `rate`
    core::Rational rate;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba8 background;
};

// A frame split around one clip for a canvas drag. The three share tick, rate
// and size; only `below` carries the canvas background.
struct GestureSplit {
    ResolvedFrame below;
    ResolvedFrame sprite;
    ResolvedFrame above;
};

}  // namespace tarvine::render
