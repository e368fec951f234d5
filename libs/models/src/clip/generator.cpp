#include "tarvine/models/generator.hpp"

#include <array>

#include "tarvine/core/overloaded.hpp"

namespace tarvine::models {

namespace {
constexpr std::array<std::string_view, 4> kCases = {"Normal", "Upper", "Lower", "Title"};
constexpr std::array<std::string_view, 3> kAlignH = {"Left", "Center", "Right"};
constexpr std::array<std::string_view, 3> kAlignV = {"Top", "Middle", "Bottom"};
constexpr std::array<std::string_view, 8> kShapes = {"Rectangle", "Ellipse", "Polygon", "Star",
                                                     "Line",      "Arrow",   "Heart",   "Path"};
constexpr std::array<std::string_view, 8> kGenerators = {
    "Text", "SolidColor", "Shape", "Sticker", "Lottie", "Effect", "Filter", "Adjustment"};
}  // namespace

std::string_view to_string(TextCase v) { return kCases[static_cast<std::size_t>(v)]; }
std::string_view to_string(TextAlignH v) { return kAlignH[static_cast<std::size_t>(v)]; }
std::string_view to_string(TextAlignV v) { return kAlignV[static_cast<std::size_t>(v)]; }

std::string_view shape_name(const Shape& s) { return kShapes[s.index()]; }

std::string_view Generator::name() const { return kGenerators[value.index()]; }

TrackKind Generator::track_kind() const {
    return std::visit(overloaded{
                          [](const generator::Text&) { return TrackKind::Text; },
                          [](const generator::Effect&) { return TrackKind::Effect; },
                          [](const generator::Filter&) { return TrackKind::Filter; },
                          [](const generator::Adjustment&) { return TrackKind::Adjustment; },
                          [](const auto&) { return TrackKind::Sticker; },
                      },
                      value);
}

}  // namespace tarvine::models
