#pragma once

// The records one composited frame is described by: the canvas, the ordered
// steps and one layer per visible picture. Plain values; every reference to
// heavier data (frames, bitmaps, LUT tables) borrows from the producer for
// the duration of one frame call.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "tarvine/core/image.hpp"

namespace tarvine::decoder {
struct DecodedFrame;
}

namespace tarvine::compositor {

struct LutData;  // a parsed 3-D LUT table

// Straight-alpha colour, four bytes.
struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba8&) const = default;
};

// Where a layer's quad sits, in canvas pixels (origin top-left, +y down).
struct LayerPlacement {
    float center_x = 0.0F;
    float center_y = 0.0F;
    float width = 0.0F;   // scale already folded in
    float height = 0.0F;
    float rotation = 0.0F;  // radians, clockwise on screen, about the centre
    float opacity = 1.0F;   // not clamped (glyph layers clamp to 0..1)
    bool operator==(const LayerPlacement&) const = default;
};

// Mask geometry in fractions of the layer, relative to the layer centre.
struct LayerMask {
    std::array<float, 2> center{0.0F, 0.0F};
    std::array<float, 2> size{1.0F, 1.0F};  // raised to at least 0.001 when drawn
    std::uint32_t kind = 0;  // linear 0, mirror 1, circle 2, rectangle 3, heart 4, star 5
    float feather = 0.0F;    // fraction of the smaller half-extent of the layer
    std::uint32_t invert = 0;
    float rotation = 0.0F;   // radians
    float roundness = 0.0F;  // rectangle corners, 0..1
    bool operator==(const LayerMask&) const = default;
};

struct LayerChromaKey {
    std::array<float, 3> key{0.0F, 0.0F, 0.0F};  // 0..1
    float strength = 0.0F;
    float shadow = 0.0F;
    bool operator==(const LayerChromaKey&) const = default;
};

// The eleven grade adjustments, signed strengths (sharpness, vignette 0..1).
struct GradeValues {
    float brightness = 0.0F;
    float contrast = 0.0F;
    float saturation = 0.0F;
    float exposure = 0.0F;
    float temperature = 0.0F;
    float tint = 0.0F;
    float hue = 0.0F;
    float highlights = 0.0F;
    float shadows = 0.0F;
    float sharpness = 0.0F;
    float vignette = 0.0F;
    bool operator==(const GradeValues&) const = default;

    // True when any value is non-zero; NaN counts as non-zero.
    [[nodiscard]] bool any() const;
};

// enabled is 1 exactly when a grade was given with at least one non-zero
// value; otherwise the values are ignored.
struct LayerGrade {
    std::uint32_t enabled = 0;
    GradeValues values;
    bool operator==(const LayerGrade&) const = default;
};

struct ShadowStyle {
    bool enabled = false;
    float offset_x = 0.0F;
    float offset_y = 0.0F;
    Rgba8 color;
    float blur = 0.0F;
    bool operator==(const ShadowStyle&) const = default;
};

struct GlowStyle {
    std::uint32_t present = 0;
    Rgba8 color;
    float radius = 0.0F;
    float intensity = 0.0F;
    bool operator==(const GlowStyle&) const = default;
};

// Does nothing when the colour is transparent or the width not positive.
struct OutlineStyle {
    std::uint32_t present = 0;
    Rgba8 color;
    float width = 0.0F;
    bool operator==(const OutlineStyle&) const = default;
};

// A rounded plate behind the layer; drawn when enabled and not transparent.
struct BackgroundStyle {
    bool enabled = false;
    Rgba8 color;
    float padding = 0.0F;
    float radius = 0.0F;
    bool operator==(const BackgroundStyle&) const = default;
};

enum class SdfKind : std::uint32_t { RoundedRect = 0, Ellipse = 1, Star = 2, Line = 3, Arrow = 4, Heart = 5 };

// A shape drawn as a signed-distance field. `radius` is the corner rounding
// in px (rounded rectangles, stars); `points` and `inner` (inner radius as a
// fraction of the outer) apply to stars.
struct SdfShape {
    SdfKind kind = SdfKind::RoundedRect;
    float radius = 0.0F;
    std::uint32_t points = 0;
    float inner = 0.0F;
    bool operator==(const SdfShape&) const = default;
};

struct SdfStroke {
    Rgba8 color;
    float width = 0.0F;
    bool operator==(const SdfStroke&) const = default;
};

// One glyph quad in canvas pixels; drawn only with a valid glyph index, a
// non-empty atlas rectangle and positive size and opacity.
struct GlyphInstance {
    float center_x = 0.0F;
    float center_y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    std::uint32_t glyph = 0;  // index into the layer's bitmaps
    float rotation = 0.0F;    // radians, clockwise
    float opacity = 1.0F;
    bool operator==(const GlyphInstance&) const = default;
};

// What a layer draws.
namespace source {
struct Yuv {
    const decoder::DecodedFrame* frame = nullptr;
};
struct Rgba {
    const core::RgbaImage* image = nullptr;  // straight alpha
};
struct Solid {
    Rgba8 color;
};
struct Sdf {
    std::optional<SdfStroke> stroke;
    SdfShape shape;
    std::array<float, 2> half_extents{0.0F, 0.0F};  // px
    Rgba8 fill;  // alpha 0: stroke only
};
struct Glyphs {
    std::span<const core::RgbaImage> bitmaps;  // one per distinct glyph, straight alpha
    std::vector<GlyphInstance> glyphs;
    std::uint64_t atlas_key = 0;  // identity of `bitmaps`, keys the packed atlas
};
}  // namespace source

using LayerSource = std::variant<source::Yuv, source::Rgba, source::Solid, source::Sdf, source::Glyphs>;

struct EffectRef {
    std::string effect_id;
    std::vector<float> params;
    bool operator==(const EffectRef&) const = default;
};

struct LutRef {
    std::string name;  // path or id; the cache key of the uploaded table
    const LutData* table = nullptr;
    float intensity = 0.0F;  // 0..1 mix
};

// One visual layer of one frame.
struct CompositorLayer {
    std::vector<LayerPlacement> instances;  // motion-blur samples; empty: draw `placement` once
    std::optional<LayerMask> mask;
    std::optional<LayerChromaKey> chroma_key;
    LayerGrade grade;
    ShadowStyle shadow;
    GlowStyle glow;
    OutlineStyle outline;
    BackgroundStyle background;
    LayerSource source{source::Solid{}};
    std::vector<EffectRef> effects;
    LayerPlacement placement;
    std::array<float, 4> uv_rect{0.0F, 0.0F, 1.0F, 1.0F};  // left, top, right, bottom; Yuv and Rgba only
    std::optional<LutRef> lut;
    std::uint8_t blend_mode = 0;  // 0 normal; 1..12 the blend composite modes in model order

    // Each takes the layer by value and returns it, so producers can chain.
    [[nodiscard]] static CompositorLayer set_instances(CompositorLayer layer,
                                                       std::vector<LayerPlacement> samples);
    [[nodiscard]] static CompositorLayer set_grade(CompositorLayer layer,
                                                   const std::optional<GradeValues>& grade);
    // Kept only with an intensity above 0 (NaN is not).
    [[nodiscard]] static CompositorLayer set_lut(CompositorLayer layer, std::optional<LutRef> lut);
};

struct CanvasSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba8 background;  // the canvas is cleared to exactly these values / 255
    bool operator==(const CanvasSpec&) const = default;
};

// The steps of one frame, applied in list order.
namespace item {
// Effects, then the grade, then the LUT over everything composited so far.
struct CanvasPass {
    std::optional<GradeValues> grade;
    std::vector<EffectRef> effects;
    std::optional<LutRef> lut;
};
struct Layer {
    const CompositorLayer* layer = nullptr;
};
// Draws both layers offscreen and mixes them; `kind` "crossfade" or
// "wipe_left" (anything else mixes as a crossfade); progress not clamped.
struct Transition {
    const CompositorLayer* outgoing = nullptr;
    const CompositorLayer* incoming = nullptr;
    std::string kind;
    float progress = 0.0F;
};
}  // namespace item

using CompositorItem = std::variant<item::CanvasPass, item::Layer, item::Transition>;

}  // namespace tarvine::compositor
