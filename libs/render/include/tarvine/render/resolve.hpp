#pragma once

// Timeline resolution: pure functions of the project and their arguments.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvine/engine/live_overrides.hpp"
#include "tarvine/engine/render_types.hpp"
#include "tarvine/render/resolved.hpp"

namespace tarvine::models {
struct Project;
struct Clip;
struct Filter;
struct ColorAdjustments;
struct EffectInstance;
}  // namespace tarvine::models

namespace tarvine::render::resolve {

// A time as a tick of the timeline rate, rounded half away from zero; 0 when
// either rate is not positive.
[[nodiscard]] std::int64_t tick_of(core::RationalTime time, core::Rational timeline_rate);

// The project's canvas size: the aspect's fixed size, or for "auto" the
// largest video on the timeline (even sizes), 1920 x 1080 without one.
[[nodiscard]] std::pair<std::uint32_t, std::uint32_t> canvas_size(const models::Project& project);

// The visible items at `time`, one per track at most. Only model errors end
// a resolution; anything that cannot be drawn is left out.
[[nodiscard]] std::expected<ResolvedFrame, engine::RenderError> resolve_frame(
    const models::Project& project, core::RationalTime time, const engine::LiveOverrides& overrides);

// One clip's item at timeline tick `tick` on a width x height canvas.
[[nodiscard]] std::expected<std::optional<ResolvedItem>, engine::RenderError> sample_params(
    const models::Project& project, const models::Clip& clip, std::int64_t tick, float width,
    float height, const engine::LiveOverrides& overrides);

// The frame without and with only `clip`, drawn untransformed; nothing when
// the clip is not visible on its own (not found, an adjustment or a
// transition, or an adjustment above it).
[[nodiscard]] std::expected<std::optional<GestureSplit>, engine::RenderError> split_for_gesture(
    const models::Project& project, core::RationalTime time, models::ClipId clip);

// Sub-frame placements of a clip's motion blur at a frame, around the
// anchor point; empty when the clip asks for none or does not move by
// keyframes.
[[nodiscard]] std::vector<compositor::LayerPlacement> motion_samples(
    const models::Clip& clip, std::int64_t tick, core::Rational rate, float canvas_width,
    float canvas_height, float item_width, float item_height);

// Replaces the motion samples of every item that can be drawn moving.
void attach_motion_samples(const models::Project& project, ResolvedFrame& frame);

// The whole-clip animation presets (in/out or combo) applied to a sampled
// transform at clip-local tick `lt` (fractional `lf`).
void apply_animation_presets(engine::TransformSample& transform, const models::Clip& clip,
                             std::int64_t lt, double lf, core::Rational rate);

// The per-character animation of a text clip at a clip-local time, if one
// of its presets is a per-character text preset in its active phase.
[[nodiscard]] std::optional<TextAnimation> text_animation(const models::Clip& clip,
                                                          std::int64_t lt, double lf,
                                                          core::Rational rate);

// An effect instance sampled at clip-local time `lt`; none for an effect id
// outside the catalogue.
[[nodiscard]] std::optional<SampledEffect> sample_effect(const models::EffectInstance& effect,
                                                         double lt);

// Filter (null: none) and adjustments combined at clip-local time `lt`.
[[nodiscard]] ItemLook sample_look(const models::Filter* filter,
                                   const models::ColorAdjustments& adjust, double lt);

// The adjustments a look filter adds at full intensity; zero for unknown ids.
[[nodiscard]] compositor::GradeValues filter_look(std::string_view filter_id);

}  // namespace tarvine::render::resolve
