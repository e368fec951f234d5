// The clip property actions of a clip's look: mask, blend mode, motion
// blur, layer styles, chroma key, stabilization, filter, LUT, colour
// adjustments, animations, and its audio role.

#include <utility>

#include "tarvine/engine/clip_property_actions.hpp"
#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using models::Project;

std::expected<UndoEntryPtr, EngineError> set_clip_mask(EditContext& ctx, SetClipMask payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_mask(payload.clip, std::move(payload.mask));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_blend_mode(EditContext& ctx,
                                                             SetClipBlendMode payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_blend_mode(payload.clip, payload.blend_mode);
    });
}

std::expected<UndoEntryPtr, EngineError> set_motion_blur(EditContext& ctx, SetMotionBlur payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_motion_blur(payload.clip, payload.motion_blur);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_layer_styles(EditContext& ctx,
                                                               SetClipLayerStyles payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_layer_styles(payload.clip, std::move(payload.styles));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_chroma(EditContext& ctx, SetClipChroma payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_chroma_key(payload.clip, std::move(payload.chroma_key));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_stabilize(EditContext& ctx,
                                                            SetClipStabilize payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_stabilize(payload.clip, payload.stabilize);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_filter(EditContext& ctx, SetClipFilter payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_filter(payload.clip, std::move(payload.filter));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_lut(EditContext& ctx, SetClipLut payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_lut(payload.clip, std::move(payload.lut));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_adjustments(EditContext& ctx,
                                                              SetClipAdjustments payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_adjustments(payload.clip, std::move(payload.adjust));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_animation(EditContext& ctx,
                                                            SetClipAnimation payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_animation(payload.clip, payload.slot, std::move(payload.animation));
    });
}

std::expected<UndoEntryPtr, EngineError> set_audio_role(EditContext& ctx, SetAudioRole payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_audio_role(payload.clip, payload.audio_role);
    });
}

}  // namespace tarvine::engine::action
