#pragma once

// The actions that change one clip in place: its content, timing, audio and
// look. Each looks the clip up first ("unknown clip" whatever the payload
// holds), copies it, runs one model edit and leaves a RestoreClip entry
// holding the copy; clearing beats leaves only the list it removed.

#include <cstdint>
#include <expected>
#include <vector>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::engine::action {

// Writes a clip's beats list back; yields the list it replaced.
class ClipBeatsEntry final : public UndoEntry {
public:
    ClipBeatsEntry(models::ClipId clip, std::vector<std::int64_t> beats)
        : clip_(clip), beats_(std::move(beats)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::ClipId clip_;
    std::vector<std::int64_t> beats_;  // source ticks
};

std::expected<UndoEntryPtr, EngineError> set_generator(EditContext& ctx, SetGenerator payload);
std::expected<UndoEntryPtr, EngineError> set_clip_source(EditContext& ctx, SetClipSource payload);
std::expected<UndoEntryPtr, EngineError> set_clip_replaceable(EditContext& ctx,
                                                              SetClipReplaceable payload);
std::expected<UndoEntryPtr, EngineError> set_text_editable(EditContext& ctx, SetTextEditable payload);
std::expected<UndoEntryPtr, EngineError> set_clip_transform(EditContext& ctx,
                                                            SetClipTransform payload);
std::expected<UndoEntryPtr, EngineError> set_clip_speed(EditContext& ctx, SetClipSpeed payload);
std::expected<UndoEntryPtr, EngineError> set_clip_pitch(EditContext& ctx, SetClipPitch payload);
std::expected<UndoEntryPtr, EngineError> set_clip_crop(EditContext& ctx, SetClipCrop payload);
std::expected<UndoEntryPtr, EngineError> set_clip_audio(EditContext& ctx, SetClipAudio payload);
std::expected<UndoEntryPtr, EngineError> set_denoise(EditContext& ctx, SetDenoise payload);
std::expected<UndoEntryPtr, EngineError> set_clip_mask(EditContext& ctx, SetClipMask payload);
std::expected<UndoEntryPtr, EngineError> set_clip_blend_mode(EditContext& ctx,
                                                             SetClipBlendMode payload);
std::expected<UndoEntryPtr, EngineError> set_motion_blur(EditContext& ctx, SetMotionBlur payload);
std::expected<UndoEntryPtr, EngineError> set_clip_layer_styles(EditContext& ctx,
                                                               SetClipLayerStyles payload);
std::expected<UndoEntryPtr, EngineError> set_clip_chroma(EditContext& ctx, SetClipChroma payload);
std::expected<UndoEntryPtr, EngineError> set_clip_stabilize(EditContext& ctx,
                                                            SetClipStabilize payload);
std::expected<UndoEntryPtr, EngineError> set_clip_filter(EditContext& ctx, SetClipFilter payload);
std::expected<UndoEntryPtr, EngineError> set_clip_lut(EditContext& ctx, SetClipLut payload);
std::expected<UndoEntryPtr, EngineError> set_clip_adjustments(EditContext& ctx,
                                                              SetClipAdjustments payload);
std::expected<UndoEntryPtr, EngineError> set_clip_animation(EditContext& ctx,
                                                            SetClipAnimation payload);
std::expected<UndoEntryPtr, EngineError> set_audio_role(EditContext& ctx, SetAudioRole payload);
std::expected<UndoEntryPtr, EngineError> trim_clip(EditContext& ctx, TrimClip payload);
std::expected<UndoEntryPtr, EngineError> clear_beats(EditContext& ctx, ClearBeats payload);

}  // namespace tarvine::engine::action
