#include "preview_worker/command.hpp"

#include "tarvine/core/overloaded.hpp"

namespace tarvine::desktop::preview_worker {
namespace {

constexpr std::array<std::string_view, kCommandKinds> kNames{
    "FrameRequest", "SetViewport", "ImportMedia", "ImportMediaWithReply", "DropOsFiles",
    "ProxyReady", "DropMedia", "DropGenerated", "MoveClip", "MoveClipGroup", "TrimClip",
    "DeleteClips", "RippleDeleteClips", "ReverseClip", "ExtractAudio", "SetGenerator",
    "SetGeneratorGeometry", "PreviewGeneratorGeometry", "SetClipSpeed", "SetClipPitch",
    "SetDenoise", "SetSpeedCurve", "SetSpeedCurvePoint", "SetClipAudio", "DuckUnderVoice",
    "DetectBeats", "ClearBeats", "SetClipCrop", "SetBlendMode", "SetMotionBlur",
    "SetLayerStyles", "SetMask", "SetChroma", "SetClipFilter", "SetClipLut", "SetClipAdjust",
    "SetProjectAttribute", "SetClipAnimation", "LookOverride", "StylesOverride",
    "ClearStylesOverride", "AddEffect", "RemoveEffect", "SetEffectParam", "AddTransition",
    "RemoveTransition", "SetTransition", "SetCanvas", "FitFill", "LiveOverride",
    "BeginTransformGesture", "EndGesture", "RefreshPreview", "GeneratorOverride",
    "ClearGeneratorOverride", "SetTransform", "SetParamKeyframe", "SetParamKeyframeTangents",
    "SetParamConstant", "RemoveParamKeyframe", "MoveParamKeyframe", "ApplyEasingPreset",
    "RetimeKeyframes", "RemoveKeyframes", "SplitClip", "AddMarker", "RemoveMarker", "SetMarker",
    "RemoveTrack", "MoveTrack", "SetTrackName", "Undo", "Redo", "CopyClips", "Paste",
    "DuplicateClips", "UnlinkClips", "SetMainTrackMagnet", "SetLinkage", "SetTrackFlag",
    "Export", "CancelExport", "SaveProject", "SaveProjectWithReply", "OpenProject",
    "OpenProjectWithReply", "RelinkMedia", "RelinkMediaWithReply", "RelinkFolder",
    "RelinkFolderWithReply", "DeleteMedia", "NewProject", "NewProjectWithReply", "ApplyTemplate",
    "ApplyTemplateWithReply", "RenameProject", "PreviewCacheStats", "ClearPreviewCache",
    "ProjectSnapshotForMaintenance", "ProjectSnapshot", "ApplyAgentPlan"};

template <class T>
concept Claimed = requires(T t) {
    { t.claim } -> std::convertible_to<ClaimFlag&>;
};

}  // namespace

std::string_view kind_name(std::size_t index) {
    return index < kNames.size() ? kNames[index] : std::string_view("UnknownCommand");
}

ClaimFlag* claim_of(PreviewCommand& c) {
    return std::visit(
        []<class T>(T& payload) -> ClaimFlag* {
            if constexpr (Claimed<T>) {
                return &payload.claim;
            } else {
                return nullptr;
            }
        },
        c);
}

}  // namespace tarvine::desktop::preview_worker
