#pragma once

// Value rules of the clip records the UI shows, shared by the clip-row
// builder and the inspector. Qt-free: plain text out of model values.

#include <cstdint>
#include <string_view>

#include "tarvine/models/blend_mode.hpp"
#include "tarvine/models/generator.hpp"

namespace tarvine::desktop::ui_contract {

// "" for a clip that plays media; "text", "solid", "rect" (every shape but
// the ellipse), "ellipse", "sticker" (a catalogue sticker or a Lottie
// animation; "" for a sticker id the catalogue does not hold), "effect",
// "filter" or "adjustment" for a generated clip.
[[nodiscard]] std::string_view clip_kind(const models::ClipSource& source);

// "normal" … "exclusion" and "Normal" … "Exclusion", in the model's order.
[[nodiscard]] std::string_view blend_mode_id(models::BlendMode mode);
[[nodiscard]] std::string_view blend_mode_label(models::BlendMode mode);

// Width over height; 1 when either is below 1 (a source without a size).
[[nodiscard]] float source_aspect(std::int64_t width, std::int64_t height);

}  // namespace tarvine::desktop::ui_contract
