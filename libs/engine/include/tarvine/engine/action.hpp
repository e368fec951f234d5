#pragma once

// The action set: every change that reaches the engine is one Action value,
// moved into Engine::apply and consumed there. The alternatives are in a
// fixed order: the edit group (kinds 0 to 62) first, then the project group
// (kinds 0 to 8).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvine/core/time.hpp"
#include "tarvine/models/blend_mode.hpp"
#include "tarvine/models/canvas.hpp"
#include "tarvine/models/catalog.hpp"
#include "tarvine/models/clip.hpp"
#include "tarvine/models/easing.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/ids.hpp"
#include "tarvine/models/kinds.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/marker.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/template.hpp"
#include "tarvine/models/transform.hpp"
#include "tarvine/models/values.hpp"

namespace tarvine::engine::action {

using models::ClipId;
using models::MarkerId;
using models::MediaId;
using models::TrackId;

// ---- edit group -----------------------------------------------------------

struct AddTrack {  // 0
    models::TrackKind kind = models::TrackKind::Video;
    std::string name;
    bool pinned = false;
    std::optional<std::size_t> index;  // none appends
};
struct AddClip {  // 1
    TrackId track;
    MediaId media;
    core::TimeRange source;  // at the media's frame rate
    core::RationalTime start;
};
struct ExtractAudio {  // 2
    ClipId clip;
    std::optional<TrackId> target_track;
};
struct DuplicateClip {  // 3
    ClipId clip;
    TrackId track;
    core::RationalTime start;
};
struct FreezeFrame {  // 4
    ClipId clip;
    core::RationalTime at;
    core::RationalTime duration;
};
struct AddGenerated {  // 5
    models::Generator generator;
    TrackId track;
    core::TimeRange range;
};
struct SetGenerator {  // 6
    ClipId clip;
    models::Generator generator;
};
struct SetClipSource {  // 7
    ClipId clip;
    MediaId media;
    core::TimeRange source;
};
struct SetClipReplaceable {  // 8
    ClipId clip;
    std::optional<models::Replaceable> replaceable;
};
struct SetTextEditable {  // 9
    ClipId clip;
    bool text_editable = false;
};
struct SetClipTransform {  // 10
    ClipId clip;
    models::ClipTransform transform;
    std::optional<core::RationalTime> at;
};
struct SetParamKeyframe {  // 11
    ClipId clip;
    models::ParamTarget target;
    core::RationalTime time;
    models::ParamValue value;
    models::Easing easing;
    std::optional<models::SpatialTangents> tangents;
};
struct RemoveParamKeyframe {  // 12
    ClipId clip;
    models::ParamTarget target;
    core::RationalTime time;
};
struct SetParamConstant {  // 13
    ClipId clip;
    models::ParamTarget target;
    models::ParamValue value;
};
struct ApplyEasingPreset {  // 14
    ClipId clip;
    models::ParamTarget target;
    core::RationalTime time;
    models::EasingPreset preset = models::EasingPreset::BounceOut;
};
struct SetClipSpeed {  // 15
    ClipId clip;
    core::Rational speed{1, 1};
    bool reversed = false;
};
struct SetSpeedCurve {  // 16
    ClipId clip;
    std::optional<models::Param<float>> curve;  // none: constant speed factor 1
};
struct SetClipPitch {  // 17
    ClipId clip;
    bool preserve_pitch = true;
};
struct SetClipCrop {  // 18
    ClipId clip;
    models::CropRect crop;
    bool flip_h = false;
    bool flip_v = false;
    std::optional<core::RationalTime> at;
};
struct SetClipAudio {  // 19
    ClipId clip;
    std::optional<float> volume;
    core::RationalTime fade_in;
    core::RationalTime fade_out;
};
struct SetDenoise {  // 20
    ClipId clip;
    bool denoise = false;
};
struct SetClipMask {  // 21
    ClipId clip;
    std::optional<models::Mask> mask;
};
struct SetClipBlendMode {  // 22
    ClipId clip;
    models::BlendMode blend_mode{};
};
struct SetMotionBlur {  // 23
    ClipId clip;
    models::MotionBlur motion_blur;
};
struct SetClipLayerStyles {  // 24
    ClipId clip;
    models::LayerStyles styles;
};
struct SetClipChroma {  // 25
    ClipId clip;
    std::optional<models::ChromaKey> chroma_key;
};
struct SetClipStabilize {  // 26
    ClipId clip;
    std::optional<models::StabilizeLevel> stabilize;
};
struct SetClipFilter {  // 27
    ClipId clip;
    std::optional<models::Filter> filter;
};
struct SetClipLut {  // 28
    ClipId clip;
    std::optional<models::Lut> lut;
};
struct SetClipAdjustments {  // 29
    ClipId clip;
    models::ColorAdjustments adjust;
};
struct SetClipAnimation {  // 30
    ClipId clip;
    models::AnimationSlot slot{};
    std::optional<models::AnimationRef> animation;
};
struct SetAudioRole {  // 31
    ClipId clip;
    std::optional<models::AudioRole> audio_role;
};
struct AddEffect {  // 32
    ClipId clip;
    std::string effect_id;
};
struct RemoveEffect {  // 33
    ClipId clip;
    std::uint64_t index = 0;
};
struct MoveEffect {  // 34
    ClipId clip;
    std::uint64_t from_index = 0;
    std::uint64_t to_index = 0;
};
struct SetEffectParam {  // 35
    ClipId clip;
    std::uint32_t effect_index = 0;
    std::uint64_t param_index = 0;
    float value = 0.0F;
};
struct AddTransition {  // 36
    ClipId clip;  // the left clip
    std::string transition_id;
};
struct RemoveTransition {  // 37
    ClipId clip;
};
struct SetTransition {  // 38
    ClipId clip;
    std::int64_t duration = 0;  // ticks at the timeline's rate
};
struct SplitClip {  // 39
    ClipId clip;
    core::RationalTime at;
};
struct TrimClip {  // 40
    ClipId clip;
    core::TimeRange timeline;
};
struct MoveClip {  // 41
    ClipId clip;
    TrackId track;
    core::RationalTime start;
};
struct RemoveClip {  // 42
    ClipId clip;
};
struct RemoveTrack {  // 43
    TrackId track;
};
struct MoveTrack {  // 44
    TrackId track;
    std::size_t index = 0;
};
struct SetTrackName {  // 45
    TrackId track;
    std::string name;
};
struct SetTrackEnabled {  // 46
    TrackId track;
    bool value = true;
};
struct SetTrackMuted {  // 47
    TrackId track;
    bool value = false;
};
struct SetTrackLocked {  // 48
    TrackId track;
    bool value = false;
};
struct SetTrackDuckSource {  // 49
    TrackId track;
    bool value = false;
};
struct RippleDelete {  // 50
    ClipId clip;
};
struct ShiftClips {  // 51
    TrackId track;
    core::RationalTime at;
    core::RationalTime delta;
};
struct RippleInsert {  // 52
    TrackId track;
    MediaId media;
    core::TimeRange source;
    core::RationalTime start;
};
struct LinkClips {  // 53
    std::vector<ClipId> clips;
};
struct UnlinkClips {  // 54
    std::vector<ClipId> clips;
};
struct DuckUnderVoice {  // 55, always refused
    std::vector<ClipId> voice;
    std::vector<ClipId> music;
    std::array<float, 4> params{};
};
struct DetectBeats {  // 56, always refused
    ClipId clip;
};
struct ClearBeats {  // 57
    ClipId clip;
};
struct AddMarker {  // 58
    std::string name;
    core::RationalTime tick;
    std::optional<models::MarkerColor> color;  // none: the next colour of the cycle
};
struct RemoveMarker {  // 59
    MarkerId marker;
};
struct SetMarker {  // 60
    MarkerId marker;
    core::RationalTime tick;
    std::string name;
    models::MarkerColor color = models::MarkerColor::Teal;
};
struct RenameProject {  // 61
    std::string name;
};
struct SetCanvas {  // 62
    models::CanvasAspect aspect = models::CanvasAspect::Auto;
    std::array<std::uint8_t, 3> background{};
};

// ---- project group --------------------------------------------------------

struct ImportMedia {  // 0
    std::filesystem::path path;
};
struct RemoveMedia {  // 1
    MediaId media;
};
struct SaveProject {  // 2
    std::filesystem::path path;
};
struct OpenProject {  // 3: media-file check on
    std::filesystem::path path;
};
struct LoadProject {  // 4: media-file check off
    std::filesystem::path path;
};
struct RelinkMedia {  // 5
    MediaId media;
    std::filesystem::path path;
};
struct Export {  // 6: run by Engine::apply, refused by the dispatch
    std::filesystem::path path;
};
struct TemplatePick {
    std::optional<core::RationalTime> source_start;  // none: the media's start
    std::filesystem::path path;
};
struct SaveAsTemplate {  // 7
    models::TemplateMeta meta;
    std::filesystem::path path;
};
struct ApplyTemplate {  // 8
    std::filesystem::path path;
    std::vector<TemplatePick> picks;
};

}  // namespace tarvine::engine::action

namespace tarvine::engine {

using Action = std::variant<
    // edit group, kinds 0 to 62
    action::AddTrack, action::AddClip, action::ExtractAudio, action::DuplicateClip,
    action::FreezeFrame, action::AddGenerated, action::SetGenerator, action::SetClipSource,
    action::SetClipReplaceable, action::SetTextEditable, action::SetClipTransform,
    action::SetParamKeyframe, action::RemoveParamKeyframe, action::SetParamConstant,
    action::ApplyEasingPreset, action::SetClipSpeed, action::SetSpeedCurve, action::SetClipPitch,
    action::SetClipCrop, action::SetClipAudio, action::SetDenoise, action::SetClipMask,
    action::SetClipBlendMode, action::SetMotionBlur, action::SetClipLayerStyles,
    action::SetClipChroma, action::SetClipStabilize, action::SetClipFilter, action::SetClipLut,
    action::SetClipAdjustments, action::SetClipAnimation, action::SetAudioRole,
    action::AddEffect, action::RemoveEffect, action::MoveEffect, action::SetEffectParam,
    action::AddTransition, action::RemoveTransition, action::SetTransition, action::SplitClip,
    action::TrimClip, action::MoveClip, action::RemoveClip, action::RemoveTrack,
    action::MoveTrack, action::SetTrackName, action::SetTrackEnabled, action::SetTrackMuted,
    action::SetTrackLocked, action::SetTrackDuckSource, action::RippleDelete,
    action::ShiftClips, action::RippleInsert, action::LinkClips, action::UnlinkClips,
    action::DuckUnderVoice, action::DetectBeats, action::ClearBeats, action::AddMarker,
    action::RemoveMarker, action::SetMarker, action::RenameProject, action::SetCanvas,
    // project group, kinds 0 to 8
    action::ImportMedia, action::RemoveMedia, action::SaveProject, action::OpenProject,
    action::LoadProject, action::RelinkMedia, action::Export, action::SaveAsTemplate,
    action::ApplyTemplate>;

enum class ActionGroup : std::uint8_t { Edit, Project };

inline constexpr std::size_t kEditKinds = 63;
inline constexpr std::size_t kProjectKinds = 9;
static_assert(std::variant_size_v<Action> == kEditKinds + kProjectKinds);

// The group and the kind number within it.
struct ActionKind {
    ActionGroup group;
    std::size_t number;
    bool operator==(const ActionKind&) const = default;
};

[[nodiscard]] constexpr ActionKind kind_of(const Action& a) {
    const std::size_t i = a.index();
    return i < kEditKinds ? ActionKind{ActionGroup::Edit, i}
                          : ActionKind{ActionGroup::Project, i - kEditKinds};
}

// "AddMarker", "SaveProject", ...
[[nodiscard]] std::string_view kind_name(const Action& a);

}  // namespace tarvine::engine
