#include "ui_contract/inspector_records.hpp"

namespace tarvine::desktop::ui_contract {

bool TextStyleParams::operator==(const TextStyleParams& o) const {
    // Plain float comparison on purpose: NaN must never compare equal.
    const bool lengths = size == o.size && letter_spacing == o.letter_spacing &&
                         line_spacing == o.line_spacing && stroke_width == o.stroke_width &&
                         background_padding == o.background_padding &&
                         background_radius == o.background_radius &&
                         shadow_offset_x == o.shadow_offset_x &&
                         shadow_offset_y == o.shadow_offset_y && shadow_blur == o.shadow_blur;
    // Colours by their four 8-bit channels, whatever spec they were made in.
    const bool colours = fill_color.rgba() == o.fill_color.rgba() &&
                         stroke_color.rgba() == o.stroke_color.rgba() &&
                         background_color.rgba() == o.background_color.rgba() &&
                         shadow_color.rgba() == o.shadow_color.rgba();
    const bool flags = bold == o.bold && italic == o.italic && underline == o.underline &&
                       wrap == o.wrap && stroke_enabled == o.stroke_enabled &&
                       background_enabled == o.background_enabled &&
                       shadow_enabled == o.shadow_enabled;
    const bool integers = text_case == o.text_case && align_h == o.align_h && align_v == o.align_v;
    // QString compares code unit by code unit: no normalisation, no locale.
    return integers && lengths && colours && flags && font_family == o.font_family;
}

}  // namespace tarvine::desktop::ui_contract
