#pragma once

// Writers and readers of the records inside a project or template file.
//
// Each writer appends one value at the writer's current position, applying
// the record's skip rules (a key holding the value its reader would fill in
// is left out), so equal records give equal bytes. Each reader takes one
// parsed value and gives the whole record or the first error, whose text is
// what the user sees after "invalid project file: ". Readers raise the id
// counters of every id they read, at the moment they read it.

#include <expected>
#include <string>

#include "tarvine/core/time.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/effect_instance.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/persist/json_value.hpp"
#include "tarvine/models/persist/json_writer.hpp"
#include "tarvine/models/persist/read_rules.hpp"
#include "tarvine/models/shape.hpp"
#include "tarvine/models/text_style.hpp"
#include "tarvine/models/transform.hpp"
#include "tarvine/models/transition.hpp"

namespace tarvine::models::persist {

// ---- parameters and time values

template <ParamValueType T>
void write_param(JsonWriter& w, const Param<T>& p);
void write_easing(JsonWriter& w, const Easing& e);

// A parameter: the keyframed form {"kf": [...]} first, then the constant.
// Any failure is "data did not match any variant of untagged enum Param".
// A keyframe list must be non-empty with strictly ascending ticks.
template <ParamValueType T>
[[nodiscard]] ReadResult<Param<T>> read_param(const JsonValue& v);

void write_rational(JsonWriter& w, core::Rational r);
void write_rational_time(JsonWriter& w, const core::RationalTime& t);
void write_time_range(JsonWriter& w, const core::TimeRange& r);
// A plain ratio (a clip's speed): taken as written.
[[nodiscard]] ReadResult<core::Rational> read_rational(const JsonValue& v);
// A rate (frame rates, the rate of every time value): numerator and
// denominator must both be positive.
[[nodiscard]] ReadResult<core::Rational> read_rate(const JsonValue& v);
[[nodiscard]] ReadResult<core::RationalTime> read_rational_time(const JsonValue& v);
[[nodiscard]] ReadResult<core::TimeRange> read_time_range(const JsonValue& v);

// ---- text styles

void write_text_style(JsonWriter& w, const TextStyle& s);
[[nodiscard]] ReadResult<TextStyle> read_text_style(const JsonValue& v);

// ---- look records

void write_transform(JsonWriter& w, const AnimatedTransform& t);
void write_effect_instance(JsonWriter& w, const EffectInstance& e);
void write_chroma_key(JsonWriter& w, const ChromaKey& c);
void write_filter(JsonWriter& w, const Filter& f);
void write_lut(JsonWriter& w, const Lut& l);
void write_color_adjustments(JsonWriter& w, const ColorAdjustments& a);
void write_animation_ref(JsonWriter& w, const AnimationRef& a);
void write_transition(JsonWriter& w, const Transition& t);
void write_mask(JsonWriter& w, const Mask& m);
void write_motion_blur(JsonWriter& w, const MotionBlur& m);
void write_layer_styles(JsonWriter& w, const LayerStyles& s);

[[nodiscard]] ReadResult<AnimatedTransform> read_transform(const JsonValue& v);
[[nodiscard]] ReadResult<EffectInstance> read_effect_instance(const JsonValue& v);
[[nodiscard]] ReadResult<ChromaKey> read_chroma_key(const JsonValue& v);
[[nodiscard]] ReadResult<Filter> read_filter(const JsonValue& v);
[[nodiscard]] ReadResult<Lut> read_lut(const JsonValue& v);
[[nodiscard]] ReadResult<ColorAdjustments> read_color_adjustments(const JsonValue& v);
[[nodiscard]] ReadResult<AnimationRef> read_animation_ref(const JsonValue& v);
[[nodiscard]] ReadResult<Transition> read_transition(const JsonValue& v);
[[nodiscard]] ReadResult<Mask> read_mask(const JsonValue& v);
// Samples outside the range the edits accept are refused.
[[nodiscard]] ReadResult<MotionBlur> read_motion_blur(const JsonValue& v);
[[nodiscard]] ReadResult<LayerStyles> read_layer_styles(const JsonValue& v);
[[nodiscard]] ReadResult<BlendMode> read_blend_mode(const JsonValue& v);
[[nodiscard]] ReadResult<StabilizeLevel> read_stabilize_level(const JsonValue& v);

// ---- clip content

void write_clip_source(JsonWriter& w, const ClipSource& s);
void write_shape(JsonWriter& w, const Shape& s);
[[nodiscard]] ReadResult<ClipSource> read_clip_source(const JsonValue& v);
// Polygon sides, star points and Lottie sizes outside the ranges the edits
// accept are refused: they size allocations and loops downstream.
[[nodiscard]] ReadResult<Generator> read_generator(const JsonValue& v);
[[nodiscard]] ReadResult<Shape> read_shape(const JsonValue& v);

// ---- clips

void write_clip(JsonWriter& w, const Clip& c);
void write_replaceable(JsonWriter& w, const Replaceable& r);
[[nodiscard]] ReadResult<Clip> read_clip(const JsonValue& v);
[[nodiscard]] ReadResult<Replaceable> read_replaceable(const JsonValue& v);

}  // namespace tarvine::models::persist
