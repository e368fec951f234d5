#pragma once

// Operations on one clip value that the project edits build on: the split
// guards, re-basing keyframes, the freeze-frame and extracted-audio
// builders, and the timeline positions of beat marks.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/model_error.hpp"

namespace tarvine::models {

// Whether a clip may be cut into parts of `left` and `right` ticks at the
// timeline rate without cutting into a fade or retiming an animation.
[[nodiscard]] std::expected<void, ModelError> check_split(const Clip& clip, std::int64_t left,
                                                          std::int64_t right, core::Rational rate);

// Moves the keyframes of the transform, volume, pan, crop, every effect and
// a text or shape generator by `delta` ticks. The speed curve, beats and the
// look parameters stay. On TimeOverflow some parameters may already have
// moved: callers work on a copy.
[[nodiscard]] std::expected<void, ModelError> shift_keyframes(Clip& clip, std::int64_t delta);

// A new freeze-frame clip showing source tick `at` of a media clip for the
// timeline range `range`, looking as the clip looked there. Draws a fresh id.
[[nodiscard]] std::expected<Clip, ModelError> freeze_frame_at(const Clip& clip,
                                                              core::RationalTime at,
                                                              core::TimeRange range);

// The audio companion of a media clip: same media, ranges, timing and audio
// settings, role `extracted`, nothing visual. Draws a fresh id.
[[nodiscard]] std::expected<Clip, ModelError> extracted_audio(const Clip& clip);

// The clip's beat marks (source ticks) as timeline ticks, ascending. Linear
// over the whole clip; the speed curve is not consulted.
[[nodiscard]] std::vector<std::int64_t> timeline_beats(const Clip& clip);

// Whether two paths name the same file: equal component by component, or
// equal once both are resolved through the file system.
[[nodiscard]] bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tarvine::models
