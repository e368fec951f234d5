#include "ui_contract/clip_values.hpp"

#include "tarvine/core/overloaded.hpp"
#include "tarvine/models/sticker_asset.hpp"

namespace tarvine::desktop::ui_contract {

std::string_view clip_kind(const models::ClipSource& source) {
    namespace gen = models::generator;
    const auto* generator = std::get_if<models::Generator>(&source);
    if (generator == nullptr) return "";
    return std::visit(overloaded{
                          [](const gen::Text&) -> std::string_view { return "text"; },
                          [](const gen::SolidColor&) -> std::string_view { return "solid"; },
                          [](const gen::Shape& s) -> std::string_view {
                              return std::holds_alternative<models::shape::Ellipse>(s.shape)
                                         ? "ellipse"
                                         : "rect";
                          },
                          [](const gen::Sticker& s) -> std::string_view {
                              return models::sticker_asset(s.asset) != nullptr ? "sticker" : "";
                          },
                          [](const gen::Lottie&) -> std::string_view { return "sticker"; },
                          [](const gen::Effect&) -> std::string_view { return "effect"; },
                          [](const gen::Filter&) -> std::string_view { return "filter"; },
                          [](const gen::Adjustment&) -> std::string_view { return "adjustment"; },
                      },
                      generator->value);
}

std::string_view blend_mode_id(models::BlendMode mode) { return models::file_name(mode); }
std::string_view blend_mode_label(models::BlendMode mode) { return models::display_name(mode); }

float source_aspect(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1) return 1.0F;
    return static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
}

}  // namespace tarvine::desktop::ui_contract
