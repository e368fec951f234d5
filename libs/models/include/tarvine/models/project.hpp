#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/catalog.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/media_source.hpp"
#include "tarvine/models/model_error.hpp"
#include "tarvine/models/schema.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/timeline.hpp"
#include "tarvine/models/transform.hpp"

namespace tarvine::models {

struct ProjectMetadata {
    std::string description;
    std::optional<std::string> author;
    std::string agent_rules;
    bool operator==(const ProjectMetadata&) const = default;
};

// The root of the model: a media pool and one timeline. Copies are deep.
struct Project {
    ProjectSchema schema;
    ProjectId id;
    std::string name;
    ProjectMetadata metadata;
    std::unordered_map<MediaId, MediaSource> media;
    Timeline timeline;

    bool operator==(const Project&) const = default;

    // The current schema, a fresh ProjectId, empty metadata and pool, and an
    // empty timeline at `frame_rate`.
    [[nodiscard]] static std::expected<Project, ModelError> make(std::string name,
                                                                 core::Rational frame_rate);

    // The pool entry, or null.
    [[nodiscard]] const MediaSource* find_media(MediaId media_id) const;
    [[nodiscard]] const std::unordered_map<MediaId, MediaSource>& media_iter() const {
        return media;
    }
    [[nodiscard]] const Clip* clip(ClipId clip_id) const { return timeline.clip(clip_id); }
    [[nodiscard]] Clip* clip(ClipId clip_id) { return timeline.clip(clip_id); }

    // Inserts under the source's own id, replacing an entry with that id.
    MediaId add_media(MediaSource source);

    // ---- transitions (at the right end of `left`)
    [[nodiscard]] std::expected<void, ModelError> add_transition(ClipId left,
                                                                 std::string_view transition_id);
    [[nodiscard]] std::expected<void, ModelError> remove_transition(ClipId left);
    [[nodiscard]] std::expected<void, ModelError> set_transition(ClipId left,
                                                                 std::int64_t duration);
    // Each existing track of the snapshot gets its list back; others keep theirs.
    void restore_transitions(TransitionsSnapshot snapshot);

    // ---- media pool and clip placement (project/layout.cpp)
    // The first pool source (in pool order) whose path names the same file.
    [[nodiscard]] std::optional<MediaId> find_media_by_path(const std::filesystem::path& path) const;
    // Refused with MediaInUse while any clip plays the source.
    [[nodiscard]] std::expected<MediaSource, ModelError> remove_media(MediaId id);
    [[nodiscard]] std::expected<ClipId, ModelError> add_clip(TrackId track, MediaId media,
                                                             core::TimeRange source,
                                                             core::RationalTime start);
    [[nodiscard]] std::expected<ClipId, ModelError> add_generated_clip(TrackId track,
                                                                       Generator generator,
                                                                       core::TimeRange range);
    [[nodiscard]] std::expected<ClipId, ModelError> duplicate_clip(ClipId clip, TrackId track,
                                                                   core::RationalTime start);
    [[nodiscard]] std::expected<void, ModelError> set_generator(ClipId clip, Generator generator);
    [[nodiscard]] std::expected<void, ModelError> replace_clip_source(ClipId clip, MediaId media,
                                                                      core::TimeRange source);
    [[nodiscard]] std::expected<void, ModelError> set_clip_replaceable(
        ClipId clip, std::optional<Replaceable> replaceable);
    [[nodiscard]] std::expected<void, ModelError> set_clip_text_editable(ClipId clip, bool editable);
    // Moves every clip of the track that starts at or after `at` by `delta`;
    // the new start of the first moved clip, or none when nothing moved.
    // Everything is checked before any clip moves.
    [[nodiscard]] std::expected<std::optional<core::RationalTime>, ModelError> shift_track_clips(
        TrackId track, core::RationalTime at, core::RationalTime delta);
    // Removes the clip and pulls every later clip of its track left by its
    // duration. Everything is checked before anything changes.
    [[nodiscard]] std::expected<Clip, ModelError> ripple_delete_clip(ClipId clip);
    [[nodiscard]] std::expected<void, ModelError> move_clip(ClipId clip, TrackId track,
                                                            core::RationalTime start);

    // ---- split and trim (project/edit_range.cpp)
    // Cuts the clip at `at`: the stored clip becomes the left part, a new
    // clip (whose id is returned) the right part on the same track.
    [[nodiscard]] std::expected<ClipId, ModelError> split_clip(ClipId clip, core::RationalTime at);
    // Gives the clip a new timeline range and moves its source to match.
    [[nodiscard]] std::expected<void, ModelError> trim_clip(ClipId clip, core::TimeRange range);

    // ---- clip property edits (project/edit_props.cpp)
    // Takes the clip off the timeline; none for an unknown id.
    std::optional<Clip> remove_clip(ClipId clip);
    // Sets the crop (a keyframe at `at` when the crop is keyframed) and flips.
    [[nodiscard]] std::expected<void, ModelError> set_clip_crop(ClipId clip, CropRect crop,
                                                                bool flip_h, bool flip_v,
                                                                std::optional<core::RationalTime> at);
    [[nodiscard]] std::expected<void, ModelError> set_clip_audio(ClipId clip,
                                                                 std::optional<float> volume,
                                                                 core::RationalTime fade_in,
                                                                 core::RationalTime fade_out);
    // Keeps the beats inside the source range, sorted and unique; returns the
    // previous list.
    [[nodiscard]] std::expected<std::vector<std::int64_t>, ModelError> set_clip_beats(
        ClipId clip, std::vector<std::int64_t> beats);
    [[nodiscard]] std::expected<void, ModelError> set_clip_pitch(ClipId clip, bool preserve);
    // Returns the previous setting.
    [[nodiscard]] std::expected<bool, ModelError> set_clip_denoise(ClipId clip, bool enabled);
    // Sets speed and direction; the clip's length changes so that it still
    // plays its whole source range.
    [[nodiscard]] std::expected<void, ModelError> set_clip_speed(ClipId clip, std::int32_t num,
                                                                 std::int32_t den, bool reversed);
    // Sets (or, with none, resets) the speed curve and recomputes the length.
    [[nodiscard]] std::expected<void, ModelError> set_speed_curve(ClipId clip,
                                                                  std::optional<Param<float>> curve);

    // ---- effects and parameters by address (project/params.cpp)
    // The clip's track exists and is not an Audio track.
    [[nodiscard]] std::expected<void, ModelError> require_not_audio_track(ClipId clip) const;
    // The clip exists and plays media.
    [[nodiscard]] std::expected<void, ModelError> require_media_backed(ClipId clip) const;
    // The clip-local tick of a timeline time inside the clip.
    [[nodiscard]] std::expected<std::int64_t, ModelError> clip_local_tick(
        ClipId clip, core::RationalTime at) const;

    // Appends an effect of the catalogue; returns its position in the chain.
    [[nodiscard]] std::expected<std::size_t, ModelError> add_effect(ClipId clip,
                                                                    std::string_view effect_id);
    [[nodiscard]] std::expected<void, ModelError> move_effect(ClipId clip, std::size_t from,
                                                              std::size_t to);
    [[nodiscard]] std::expected<void, ModelError> remove_effect(ClipId clip, std::size_t index);
    [[nodiscard]] std::expected<void, ModelError> set_effect_param(ClipId clip, std::uint32_t effect,
                                                                   std::uint32_t param, float value);
    [[nodiscard]] std::expected<void, ModelError> set_param_constant(ClipId clip, ParamTarget target,
                                                                     ParamValue value);
    [[nodiscard]] std::expected<void, ModelError> set_param_keyframe(
        ClipId clip, ParamTarget target, core::RationalTime at, ParamValue value, Easing easing,
        std::optional<SpatialTangents> tangents);
    [[nodiscard]] std::expected<void, ModelError> remove_param_keyframe(ClipId clip,
                                                                        ParamTarget target,
                                                                        core::RationalTime at);
    [[nodiscard]] std::expected<void, ModelError> apply_easing_preset(ClipId clip,
                                                                      ParamTarget target,
                                                                      core::RationalTime at,
                                                                      EasingPreset preset);
    // Writes a whole transform: constants, or at the clip tick of `at`.
    [[nodiscard]] std::expected<void, ModelError> set_clip_transform(
        ClipId clip, ClipTransform transform, std::optional<core::RationalTime> at);

    // ---- look edits (project/look.cpp); each replaces one record whole
    // The clip sits on a track that is not Audio and plays media; `feature`
    // names the look in the message ("a mask", "stabilization", ...).
    [[nodiscard]] std::expected<void, ModelError> require_visual_clip(ClipId clip,
                                                                      std::string_view feature) const;
    [[nodiscard]] std::expected<void, ModelError> set_clip_lut(ClipId clip, std::optional<Lut> lut);
    [[nodiscard]] std::expected<void, ModelError> set_clip_mask(ClipId clip, std::optional<Mask> mask);
    [[nodiscard]] std::expected<void, ModelError> set_clip_blend_mode(ClipId clip, BlendMode mode);
    [[nodiscard]] std::expected<void, ModelError> set_clip_filter(ClipId clip,
                                                                  std::optional<Filter> filter);
    [[nodiscard]] std::expected<void, ModelError> set_clip_motion_blur(ClipId clip, MotionBlur blur);
    [[nodiscard]] std::expected<void, ModelError> set_clip_layer_styles(ClipId clip,
                                                                        LayerStyles styles);
    // Storing an in or out animation clears the combo one, and a combo
    // clears both others.
    [[nodiscard]] std::expected<void, ModelError> set_clip_animation(
        ClipId clip, AnimationSlot slot, std::optional<AnimationRef> animation);
    [[nodiscard]] std::expected<void, ModelError> set_clip_stabilize(
        ClipId clip, std::optional<StabilizeLevel> level);
    [[nodiscard]] std::expected<void, ModelError> set_clip_audio_role(ClipId clip,
                                                                      std::optional<AudioRole> role);
    [[nodiscard]] std::expected<void, ModelError> set_clip_chroma_key(ClipId clip,
                                                                      std::optional<ChromaKey> key);
    [[nodiscard]] std::expected<void, ModelError> set_clip_adjustments(ClipId clip,
                                                                       ColorAdjustments adjust);
};

}  // namespace tarvine::models
