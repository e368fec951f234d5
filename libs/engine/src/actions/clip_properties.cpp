#include "tarvine/engine/clip_property_actions.hpp"

#include <memory>
#include <utility>

#include "support.hpp"
#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using models::Project;

std::expected<UndoEntryPtr, EngineError> set_generator(EditContext& ctx, SetGenerator payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_generator(payload.clip, std::move(payload.generator));
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_source(EditContext& ctx, SetClipSource payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.replace_clip_source(payload.clip, payload.media, payload.source);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_replaceable(EditContext& ctx,
                                                              SetClipReplaceable payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_replaceable(payload.clip, std::move(payload.replaceable));
    });
}

std::expected<UndoEntryPtr, EngineError> set_text_editable(EditContext& ctx, SetTextEditable payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_text_editable(payload.clip, payload.text_editable);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_transform(EditContext& ctx,
                                                            SetClipTransform payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_transform(payload.clip, payload.transform, payload.at);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_speed(EditContext& ctx, SetClipSpeed payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_speed(payload.clip, payload.speed.num, payload.speed.den, payload.reversed);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_pitch(EditContext& ctx, SetClipPitch payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_pitch(payload.clip, payload.preserve_pitch);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_crop(EditContext& ctx, SetClipCrop payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_crop(payload.clip, payload.crop, payload.flip_h, payload.flip_v, payload.at);
    });
}

std::expected<UndoEntryPtr, EngineError> set_clip_audio(EditContext& ctx, SetClipAudio payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_audio(payload.clip, payload.volume, payload.fade_in, payload.fade_out);
    });
}

std::expected<UndoEntryPtr, EngineError> set_denoise(EditContext& ctx, SetDenoise payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.set_clip_denoise(payload.clip, payload.denoise);
    });
}

std::expected<UndoEntryPtr, EngineError> trim_clip(EditContext& ctx, TrimClip payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](Project& p) {
        return p.trim_clip(payload.clip, payload.timeline);
    });
}

std::expected<UndoEntryPtr, EngineError> clear_beats(EditContext& ctx, ClearBeats payload) {
    return run_entry(std::make_unique<ClipBeatsEntry>(payload.clip, std::vector<std::int64_t>{}), ctx);
}

std::expected<UndoEntryPtr, EngineError> ClipBeatsEntry::run(EditContext& ctx) {
    auto previous = ctx.project.set_clip_beats(clip_, std::move(beats_));
    if (!previous) {
        return support::model_failure(std::move(previous.error()));
    }
    return std::make_unique<ClipBeatsEntry>(clip_, std::move(*previous));
}

}  // namespace tarvine::engine::action
