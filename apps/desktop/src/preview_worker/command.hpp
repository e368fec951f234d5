#pragma once

// The one message type of the preview worker. Every request that the UI, the
// library and cache workers and the assistant make of the open project is
// one of these kinds; the worker classifies them by their index, so the
// order of the alternatives is fixed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "preview_worker/claim.hpp"
#include "preview_worker/session_types.hpp"
#include "tarvine/core/channel.hpp"
#include "tarvine/models/generator.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/look.hpp"
#include "tarvine/models/mask.hpp"
#include "tarvine/models/param.hpp"
#include "tarvine/models/param_target.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/transform.hpp"
#include "tarvine/models/values.hpp"

namespace tarvine::desktop::preview_worker {


// Frames held by the preview frame cache: (entry count, bytes).
struct CacheCounts {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    bool operator==(const CacheCounts&) const = default;
};

// Destination file and output settings of an export.
struct ExportSettings {
    std::filesystem::path destination;
    std::optional<std::uint32_t> height;  // none: the canvas size
    std::optional<std::int32_t> fps;      // none or not above 0: the timeline's rate
};

// A staged tool call of the assistant (preview_worker/plan_call.hpp).
class PlanCall;
struct PlanCallDelete {
    void operator()(PlanCall* call) const;
};
using PlanCallPtr = std::unique_ptr<PlanCall, PlanCallDelete>;

enum class AliasKind : std::uint8_t { Clip = 0, Track = 1, Marker = 2 };
// The placeholder by which later steps of a plan name what this step creates.
struct PlanAlias {
    AliasKind kind = AliasKind::Clip;
    std::uint64_t placeholder = 0;
};
// One staged edit of the assistant: the validated tool call, and the
// placeholder its result is known by to later steps, if any.
struct PlanStep {
    std::optional<PlanAlias> alias;
    PlanCallPtr call;
};
// Phases of steps; each phase becomes one undo step.
struct AgentPlan {
    std::vector<std::vector<PlanStep>> phases;
};

struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct PresetAnimation {
    std::string slot;  // "in", "out" or "combo"
    std::string animation_id;
};

namespace command {

struct FrameRequest { std::int64_t tick = 0; };
struct SetViewport { std::uint32_t width = 0; std::uint32_t height = 0; };
struct ImportMedia { std::filesystem::path path; };
struct ImportMediaWithReply { std::filesystem::path path; core::ReplySender<MediaOutcome> reply; ClaimFlag claim; };
struct DropOsFiles {
    std::vector<std::filesystem::path> paths;
    std::optional<std::int64_t> drop_row;
    std::optional<std::int64_t> drop_tick;
};
struct ProxyReady { std::uint64_t media_id = 0; std::string source_path; std::filesystem::path proxy_path; };
struct DropMedia {
    std::string media_id;
    std::string track_id;
    std::int64_t row = 0;
    std::int64_t start_tick = 0;
    bool insert = false;
};
struct DropGenerated {
    models::Generator generator;
    std::string track_id;
    std::int64_t row = 0;
    std::int64_t start_tick = 0;
    std::int64_t duration_ticks = 1;
    std::optional<std::string> effect_id;
    std::vector<PresetAnimation> animations;
};
struct MoveClip {
    std::string clip_id;
    std::string to_track;
    std::int64_t row = 0;
    std::int64_t start_tick = 0;
    bool insert = false;
};
struct GroupMove { std::string clip_id; std::string to_track; std::int64_t start_tick = 0; };
struct MoveClipGroup { std::vector<GroupMove> moves; };
struct TrimClip { std::string clip_id; std::int64_t start_tick = 0; std::int64_t duration_ticks = 0; };
struct DeleteClips { std::vector<std::string> clip_ids; };
struct RippleDeleteClips { std::vector<std::string> clip_ids; };
struct ReverseClip { std::string clip_id; };
struct ExtractAudio { std::string clip_id; };
struct SetGenerator { std::string clip_id; models::Generator generator; };
struct SetGeneratorGeometry { std::string clip_id; float width = 0; float height = 0; };
struct PreviewGeneratorGeometry { std::string clip_id; float width = 0; float height = 0; std::int64_t tick = 0; };
struct SetClipSpeed { std::string clip_id; std::int32_t num = 1; std::int32_t den = 1; bool reversed = false; };
struct SetClipPitch { std::string clip_id; bool preserve = true; };
struct SetDenoise { std::string clip_id; bool denoise = false; };
struct SetSpeedCurve { std::string clip_id; std::optional<models::Param<float>> curve; };
struct SetSpeedCurvePoint { std::string clip_id; std::uint64_t index = 0; float value = 1; };
struct SetClipAudio { std::string clip_id; std::optional<float> volume; float fade_in_s = 0; float fade_out_s = 0; };
struct DuckUnderVoice { std::string clip_id; };
struct DetectBeats { std::string clip_id; };
struct ClearBeats { std::string clip_id; };
struct SetClipCrop {
    std::string clip_id;
    models::CropRect crop;
    bool flip_h = false;
    bool flip_v = false;
    std::int64_t tick = 0;
};
struct SetBlendMode { std::string clip_id; std::string mode; };
struct SetMotionBlur { std::string clip_id; models::MotionBlur motion_blur; };
struct SetLayerStyles { std::string clip_id; models::LayerStyles styles; };
struct SetMask { std::string clip_id; std::optional<models::Mask> mask; };
struct SetChroma { std::string clip_id; std::optional<models::ChromaKey> chroma; };
struct SetClipFilter { std::string clip_id; std::string filter_id; float intensity = 1; };
struct SetClipLut { std::string clip_id; std::string path; float intensity = 1; };
struct SetClipAdjust { std::string clip_id; models::ColorAdjustments adjust; };
struct SetProjectAttribute { std::string rules; };
struct SetClipAnimation { std::string clip_id; std::string slot; models::AnimationRef animation; };
struct LookOverride {
    std::string clip_id;
    std::string filter_id;
    float intensity = 1;
    models::ColorAdjustments adjust;
    std::int64_t tick = 0;
};
struct StylesOverride { std::string clip_id; models::LayerStyles styles; std::int64_t tick = 0; };
struct ClearStylesOverride { std::int64_t tick = 0; };
struct AddEffect { std::string clip_id; std::string effect_id; };
struct RemoveEffect { std::string clip_id; std::uint32_t index = 0; };
struct SetEffectParam { std::string clip_id; std::uint32_t index = 0; std::string param; models::ParamValue value; };
struct AddTransition { std::string clip_id; std::string transition_id; };
struct RemoveTransition { std::string clip_id; };
struct SetTransition { std::string clip_id; std::int64_t duration_ticks = 0; };
struct SetCanvas { std::uint32_t aspect = 0; Rgb8 background; };
struct FitFill { std::string clip_id; bool fill = false; std::int64_t tick = 0; };
struct LiveOverride { std::string clip_id; models::ClipTransform transform; std::int64_t tick = 0; };
struct BeginTransformGesture { std::string clip_id; std::int64_t tick = 0; };
struct EndGesture {};
struct RefreshPreview { std::int64_t tick = 0; };
struct GeneratorOverride { std::string clip_id; models::Generator generator; std::int64_t tick = 0; };
struct ClearGeneratorOverride { std::int64_t tick = 0; };
struct SetTransform { std::string clip_id; models::ClipTransform transform; std::int64_t tick = 0; };
struct SetParamKeyframe {
    std::string clip_id;
    models::ParamTarget param;
    std::int64_t tick = 0;
    models::ParamValue value;
    models::Easing easing;
    models::SpatialTangents tangents;
};
struct SetParamKeyframeTangents { std::string clip_id; std::int64_t tick = 0; models::SpatialTangents tangents; };
struct SetParamConstant { std::string clip_id; models::ParamTarget param; models::ParamValue value; };
struct RemoveParamKeyframe { std::string clip_id; models::ParamTarget param; std::int64_t tick = 0; };
struct MoveParamKeyframe {
    std::string clip_id;
    models::ParamTarget param;
    std::int64_t from = 0;
    std::int64_t to = 0;
    models::ParamValue value;
    models::Easing easing;
    models::SpatialTangents tangents;
};
struct ApplyEasingPreset { std::string clip_id; models::ParamTarget param; std::int64_t tick = 0; std::uint8_t preset = 0; };
struct RetimeKeyframes { std::string clip_id; std::int64_t from_tick = 0; std::int64_t to_tick = 0; };
struct RemoveKeyframes { std::string clip_id; std::int64_t tick = 0; };
struct SplitClip { std::string clip_id; std::int64_t tick = 0; };
struct AddMarker { std::string name; std::int64_t tick = 0; std::string color; };
struct RemoveMarker { std::string marker_id; };
struct SetMarker { std::string marker_id; std::string name; std::string color; std::int64_t tick = 0; };
struct RemoveTrack { std::string track_id; };
struct MoveTrack { std::string track_id; std::uint64_t index = 0; };
struct SetTrackName { std::string track_id; std::string name; };
struct Undo {};
struct Redo {};
struct CopyClips { std::vector<std::string> clip_ids; };
struct Paste { std::int64_t tick = 0; };
struct DuplicateClips { std::vector<std::string> clip_ids; };
struct UnlinkClips { std::vector<std::string> clip_ids; };
struct SetMainTrackMagnet { bool enabled = true; };
struct SetLinkage { bool enabled = true; };
struct SetTrackFlag { std::string track_id; std::uint8_t flag = 0; bool value = false; };
struct Export { ExportSettings settings; };
struct CancelExport {};
struct SaveProject { std::optional<std::filesystem::path> target; };
struct SaveProjectWithReply {
    std::optional<std::filesystem::path> target;
    core::ReplySender<SaveOutcome> reply;
    ClaimFlag claim;
};
struct OpenProject { std::filesystem::path path; };
struct OpenProjectWithReply { std::filesystem::path path; core::ReplySender<SessionOutcome> reply; ClaimFlag claim; };
struct RelinkMedia { std::string media_id; std::filesystem::path path; };
struct RelinkMediaWithReply {
    std::string media_id;
    std::filesystem::path path;
    core::ReplySender<MediaOutcome> reply;
    ClaimFlag claim;
};
struct RelinkFolder { std::filesystem::path folder; };
struct RelinkFolderWithReply {
    std::filesystem::path folder;
    core::ReplySender<FolderRelinkOutcome> reply;
    ClaimFlag claim;
};
struct DeleteMedia { std::string media_id; bool remove_clips = false; };
struct NewProject {};
struct NewProjectWithReply { core::ReplySender<NewSessionOutcome> reply; ClaimFlag claim; };
struct ApplyTemplate { std::filesystem::path path; std::vector<TemplatePick> picks; };
struct ApplyTemplateWithReply {
    std::filesystem::path path;
    std::vector<TemplatePick> picks;
    core::ReplySender<SessionOutcome> reply;
    ClaimFlag claim;
};
struct RenameProject { std::string name; };
struct PreviewCacheStats { core::ReplySender<CacheCounts> reply; ClaimFlag claim; };
struct ClearPreviewCache { core::ReplySender<CacheCounts> reply; ClaimFlag claim; };
struct ProjectSnapshotForMaintenance {
    core::ReplySender<models::Project> reply;
    // The requester's answer once its maintenance is over: whether the
    // worker must drop its proxies and frame cache.
    core::Receiver<bool> done;
    ClaimFlag claim;
};
struct ProjectSnapshot { core::ReplySender<models::Project> reply; };
struct ApplyAgentPlan { AgentPlan plan; core::ReplySender<std::expected<void, std::string>> reply; };

}  // namespace command

using PreviewCommand = std::variant<
    command::FrameRequest, command::SetViewport, command::ImportMedia,                      // 0-2
    command::ImportMediaWithReply, command::DropOsFiles, command::ProxyReady,               // 3-5
    command::DropMedia, command::DropGenerated, command::MoveClip, command::MoveClipGroup,  // 6-9
    command::TrimClip, command::DeleteClips, command::RippleDeleteClips,                    // 10-12
    command::ReverseClip, command::ExtractAudio, command::SetGenerator,                     // 13-15
    command::SetGeneratorGeometry, command::PreviewGeneratorGeometry,                       // 16-17
    command::SetClipSpeed, command::SetClipPitch, command::SetDenoise,                      // 18-20
    command::SetSpeedCurve, command::SetSpeedCurvePoint, command::SetClipAudio,             // 21-23
    command::DuckUnderVoice, command::DetectBeats, command::ClearBeats,                     // 24-26
    command::SetClipCrop, command::SetBlendMode, command::SetMotionBlur,                    // 27-29
    command::SetLayerStyles, command::SetMask, command::SetChroma, command::SetClipFilter,  // 30-33
    command::SetClipLut, command::SetClipAdjust, command::SetProjectAttribute,              // 34-36
    command::SetClipAnimation, command::LookOverride, command::StylesOverride,              // 37-39
    command::ClearStylesOverride, command::AddEffect, command::RemoveEffect,                // 40-42
    command::SetEffectParam, command::AddTransition, command::RemoveTransition,             // 43-45
    command::SetTransition, command::SetCanvas, command::FitFill, command::LiveOverride,    // 46-49
    command::BeginTransformGesture, command::EndGesture, command::RefreshPreview,           // 50-52
    command::GeneratorOverride, command::ClearGeneratorOverride, command::SetTransform,      // 53-55
    command::SetParamKeyframe, command::SetParamKeyframeTangents,                           // 56-57
    command::SetParamConstant, command::RemoveParamKeyframe, command::MoveParamKeyframe,    // 58-60
    command::ApplyEasingPreset, command::RetimeKeyframes, command::RemoveKeyframes,         // 61-63
    command::SplitClip, command::AddMarker, command::RemoveMarker, command::SetMarker,      // 64-67
    command::RemoveTrack, command::MoveTrack, command::SetTrackName, command::Undo,         // 68-71
    command::Redo, command::CopyClips, command::Paste, command::DuplicateClips,             // 72-75
    command::UnlinkClips, command::SetMainTrackMagnet, command::SetLinkage,                 // 76-78
    command::SetTrackFlag, command::Export, command::CancelExport, command::SaveProject,    // 79-82
    command::SaveProjectWithReply, command::OpenProject, command::OpenProjectWithReply,     // 83-85
    command::RelinkMedia, command::RelinkMediaWithReply, command::RelinkFolder,             // 86-88
    command::RelinkFolderWithReply, command::DeleteMedia, command::NewProject,              // 89-91
    command::NewProjectWithReply, command::ApplyTemplate, command::ApplyTemplateWithReply,  // 92-94
    command::RenameProject, command::PreviewCacheStats, command::ClearPreviewCache,         // 95-97
    command::ProjectSnapshotForMaintenance, command::ProjectSnapshot,                       // 98-99
    command::ApplyAgentPlan>;                                                               // 100

inline constexpr std::size_t kCommandKinds = 101;
static_assert(std::variant_size_v<PreviewCommand> == kCommandKinds);

// The kind index of a command type.
template <class T, std::size_t I = 0>
consteval std::size_t kind_of() {
    if constexpr (I >= std::variant_size_v<PreviewCommand>) {
        static_assert(I < std::variant_size_v<PreviewCommand>, "not a preview command");
        return I;
    } else if constexpr (std::is_same_v<T, std::variant_alternative_t<I, PreviewCommand>>) {
        return I;
    } else {
        return kind_of<T, I + 1>();
    }
}

// Kinds whose producer waits on a claim flag.
inline constexpr std::array<std::size_t, 10> kClaimedKinds{3, 83, 85, 87, 89, 92, 94, 96, 97, 98};
static_assert(kind_of<command::ImportMediaWithReply>() == 3);
static_assert(kind_of<command::LookOverride>() == 38);
static_assert(kind_of<command::LiveOverride>() == 49);
static_assert(kind_of<command::GeneratorOverride>() == 53);
static_assert(kind_of<command::SaveProjectWithReply>() == 83);
static_assert(kind_of<command::OpenProjectWithReply>() == 85);
static_assert(kind_of<command::RelinkMediaWithReply>() == 87);
static_assert(kind_of<command::RelinkFolderWithReply>() == 89);
static_assert(kind_of<command::NewProjectWithReply>() == 92);
static_assert(kind_of<command::ApplyTemplateWithReply>() == 94);
static_assert(kind_of<command::PreviewCacheStats>() == 96);
static_assert(kind_of<command::ClearPreviewCache>() == 97);
static_assert(kind_of<command::ProjectSnapshotForMaintenance>() == 98);
static_assert(kind_of<command::ProjectSnapshot>() == 99);
static_assert(kind_of<command::ApplyAgentPlan>() == 100);

// "FrameRequest", "SetViewport", ... by kind index.
[[nodiscard]] std::string_view kind_name(std::size_t index);
[[nodiscard]] inline std::string_view kind_name(const PreviewCommand& c) { return kind_name(c.index()); }

// The claim flag of a claimed command, or null for every other kind.
[[nodiscard]] ClaimFlag* claim_of(PreviewCommand& c);

}  // namespace tarvine::desktop::preview_worker
