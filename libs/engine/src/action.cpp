#include "tarvine/engine/action.hpp"

#include <array>

namespace tarvine::engine {
namespace {

constexpr std::array<std::string_view, kEditKinds + kProjectKinds> kNames = {
    "AddTrack", "AddClip", "ExtractAudio", "DuplicateClip", "FreezeFrame", "AddGenerated",
    "SetGenerator", "SetClipSource", "SetClipReplaceable", "SetTextEditable", "SetClipTransform",
    "SetParamKeyframe", "RemoveParamKeyframe", "SetParamConstant", "ApplyEasingPreset",
    "SetClipSpeed", "SetSpeedCurve", "SetClipPitch", "SetClipCrop", "SetClipAudio", "SetDenoise",
    "SetClipMask", "SetClipBlendMode", "SetMotionBlur", "SetClipLayerStyles", "SetClipChroma",
    "SetClipStabilize", "SetClipFilter", "SetClipLut", "SetClipAdjustments", "SetClipAnimation",
    "SetAudioRole", "AddEffect", "RemoveEffect", "MoveEffect", "SetEffectParam", "AddTransition",
    "RemoveTransition", "SetTransition", "SplitClip", "TrimClip", "MoveClip", "RemoveClip",
    "RemoveTrack", "MoveTrack", "SetTrackName", "SetTrackEnabled", "SetTrackMuted",
    "SetTrackLocked", "SetTrackDuckSource", "RippleDelete", "ShiftClips", "RippleInsert",
    "LinkClips", "UnlinkClips", "DuckUnderVoice", "DetectBeats", "ClearBeats", "AddMarker",
    "RemoveMarker", "SetMarker", "RenameProject", "SetCanvas",
    // project group
    "ImportMedia", "RemoveMedia", "SaveProject", "OpenProject", "LoadProject", "RelinkMedia",
    "Export", "SaveAsTemplate", "ApplyTemplate"};

}  // namespace

std::string_view kind_name(const Action& a) { return kNames[a.index()]; }

}  // namespace tarvine::engine
