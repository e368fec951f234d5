#pragma once

#include <string_view>

#include "preview_worker/command.hpp"
#include "tarvine/engine/engine.hpp"

// The live overrides: values the preview shows for one clip while the user
// adjusts a control, held by the engine beside the project and never part
// of it. An unparsable clip id leaves the slot as it was.
namespace tarvine::desktop::preview_worker::overrides {

void look_override(engine::Engine& engine, command::LookOverride c);
void styles_override(engine::Engine& engine, command::StylesOverride c);
void generator_override(engine::Engine& engine, command::GeneratorOverride c);
void transform_override(engine::Engine& engine, command::LiveOverride c);

// Every parameter becomes the constant of its value at tick 0, finite and
// clamped to its range.
[[nodiscard]] models::ColorAdjustments normalize_adjustments(const models::ColorAdjustments& in);

// Whether any of the four live overrides is set.
[[nodiscard]] bool any_active(const engine::Engine& engine);

}  // namespace tarvine::desktop::preview_worker::overrides
