#include "tarvine/models/param_target.hpp"

#include <array>
#include <ostream>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::models {

namespace {

constexpr std::array<std::string_view, 11> kTextParams = {
    "Size",        "Fill",       "LetterSpacing",  "LineSpacing",
    "StrokeWidth", "StrokeColor", "ShadowBlur",    "ShadowDistance",
    "ShadowColor", "BackgroundColor", "BackgroundRadius"};
constexpr std::array<std::string_view, 7> kShapeParams = {
    "Width", "Height", "CornerRadius", "InnerRatio", "Fill", "StrokeColor", "StrokeWidth"};
constexpr std::array<std::string_view, 20> kLookParams = {
    "FilterIntensity",   "LutIntensity",     "AdjustBrightness", "AdjustContrast",
    "AdjustSaturation",  "AdjustExposure",   "AdjustTemperature", "AdjustTint",
    "AdjustHue",         "AdjustHighlights", "AdjustShadows",    "AdjustSharpness",
    "AdjustVignette",    "MaskFeather",      "MaskCenter",       "MaskSize",
    "MaskRotation",      "MaskRoundness",    "ChromaStrength",   "ChromaShadow"};
constexpr std::array<std::string_view, 11> kStyleParams = {
    "ShadowColor",  "ShadowOffset", "ShadowBlur",      "GlowColor",
    "GlowRadius",   "GlowIntensity", "OutlineColor",   "OutlineWidth",
    "BackgroundColor", "BackgroundPadding", "BackgroundRadius"};
constexpr std::array<std::string_view, 14> kTargets = {
    "Position", "AnchorPoint", "Scale", "Rotation", "Opacity", "Crop",  "Speed",
    "Volume",   "Pan",         "Effect", "Shape",   "Text",    "Look",  "Style"};
constexpr std::array<std::string_view, 4> kValueKinds = {"Scalar", "Vec2", "Color", "Rect"};

}  // namespace

std::string_view to_string(TextParam p) { return kTextParams[static_cast<std::size_t>(p)]; }
std::string_view to_string(ShapeParam p) { return kShapeParams[static_cast<std::size_t>(p)]; }
std::string_view to_string(LookParam p) { return kLookParams[static_cast<std::size_t>(p)]; }
std::string_view to_string(StyleParam p) { return kStyleParams[static_cast<std::size_t>(p)]; }

std::string_view param_target_name(const ParamTarget& t) { return kTargets[t.index()]; }

ParamValueKind kind_of(const ParamValue& v) { return static_cast<ParamValueKind>(v.index()); }
std::string_view to_string(ParamValueKind k) { return kValueKinds[static_cast<std::size_t>(k)]; }

std::ostream& operator<<(std::ostream& os, TextParam p) { return os << to_string(p); }
std::ostream& operator<<(std::ostream& os, ShapeParam p) { return os << to_string(p); }
std::ostream& operator<<(std::ostream& os, LookParam p) { return os << to_string(p); }
std::ostream& operator<<(std::ostream& os, StyleParam p) { return os << to_string(p); }

}  // namespace tarvine::models
