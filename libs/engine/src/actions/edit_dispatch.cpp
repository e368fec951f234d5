#include "edit_dispatch.hpp"

#include <utility>

#include "support.hpp"
#include "tarvine/core/overloaded.hpp"
#include "tarvine/engine/clip_placement_actions.hpp"
#include "tarvine/engine/compound_edits.hpp"
#include "tarvine/engine/clip_property_actions.hpp"
#include "tarvine/engine/param_actions.hpp"
#include "tarvine/engine/ripple_actions.hpp"
#include "tarvine/engine/track_actions.hpp"
#include "tarvine/engine/transition_actions.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {
namespace {

using Result = std::expected<Dispatched, EngineError>;

Result edited(std::expected<UndoEntryPtr, EngineError> handled, ProjectChange change) {
    if (!handled) {
        return std::unexpected(std::move(handled.error()));
    }
    return Dispatched{outcome::Edited{change}, std::move(*handled)};
}

// An edit of one clip, reported as that clip updated.
Result updated(models::ClipId clip, std::expected<UndoEntryPtr, EngineError> handled) {
    return edited(std::move(handled), change::Updated{clip});
}

Result created_clip(std::expected<CreatedClip, EngineError> handled) {
    if (!handled) {
        return std::unexpected(std::move(handled.error()));
    }
    return Dispatched{outcome::Edited{change::Created{handled->clip}}, std::move(handled->undo)};
}

// The transition guard: transitions whose clips no longer abut after the
// edit are dropped, and their restore joins the edit's undo entry. A failed
// edit leaves every transition where it was.
template <class Handler>
Result guarded(EditContext& ctx, Handler&& handler) {
    auto snapshot = capture_transitions(ctx.project);
    Result result = std::forward<Handler>(handler)();
    if (result) {
        result->undo = prune_transitions(ctx.project, std::move(snapshot), std::move(result->undo));
    }
    return result;
}

}  // namespace

std::optional<Result> dispatch_edit(Action& action, EditContext& ctx) {
    using Routed = std::optional<Result>;
    return std::visit(
        overloaded{
            // ---- clip placement
            [&](AddClip& a) -> Routed { return created_clip(add_clip(ctx, std::move(a))); },
            [&](AddGenerated& a) -> Routed {
                return created_clip(add_generated(ctx, std::move(a)));
            },
            [&](DuplicateClip& a) -> Routed {
                return guarded(ctx, [&] { return created_clip(duplicate_clip(ctx, a)); });
            },
            [&](RemoveClip& a) -> Routed {
                return guarded(ctx, [&] {
                    return edited(run_entry(std::make_unique<RemoveClipEntry>(a.clip), ctx),
                                  change::Removed{a.clip});
                });
            },
            [&](MoveClip& a) -> Routed {
                return guarded(ctx, [&] {
                    return edited(move_clip(ctx, a.clip, a.track, a.start), change::Updated{a.clip});
                });
            },
            [&](SplitClip& a) -> Routed {
                return guarded(ctx, [&] { return created_clip(split_clip(ctx, a.clip, a.at)); });
            },
            // A curve changes the clip's length, which can open a gap under a
            // transition; guarded like a trim so the drop is undone with it.
            [&](SetSpeedCurve& a) -> Routed {
                const models::ClipId clip = a.clip;
                return guarded(ctx, [&] {
                    return edited(set_speed_curve(ctx, std::move(a)), change::Updated{clip});
                });
            },
            [&](LinkClips& a) -> Routed {
                if (a.clips.empty()) {
                    return support::invalid_time_range();
                }
                return edited(link_clips(ctx, a.clips), change::Updated{a.clips.front()});
            },
            [&](UnlinkClips& a) -> Routed {
                if (a.clips.empty()) {
                    return support::invalid_time_range();
                }
                return edited(unlink_clips(ctx, a.clips), change::Updated{a.clips.front()});
            },
            // ---- ripple delete and shift
            [&](RippleDelete& a) -> Routed {
                return guarded(ctx, [&] {
                    return edited(ripple_delete(ctx, a.clip), change::Removed{a.clip});
                });
            },
            [&](ShiftClips& a) -> Routed {
                return guarded(ctx, [&] {
                    return edited(shift_clips(ctx, a.track, a.at, a.delta),
                                  change::ShiftedTrack{a.track});
                });
            },
            // ---- clip properties
            [&](SetGenerator& a) -> Routed { return updated(a.clip, set_generator(ctx, std::move(a))); },
            [&](SetClipSource& a) -> Routed { return updated(a.clip, set_clip_source(ctx, a)); },
            [&](SetClipReplaceable& a) -> Routed {
                return updated(a.clip, set_clip_replaceable(ctx, std::move(a)));
            },
            [&](SetTextEditable& a) -> Routed { return updated(a.clip, set_text_editable(ctx, a)); },
            [&](SetClipTransform& a) -> Routed { return updated(a.clip, set_clip_transform(ctx, a)); },
            // A new speed changes the clip's length, which can open a gap
            // under a transition; guarded like a trim.
            [&](SetClipSpeed& a) -> Routed {
                return guarded(ctx, [&] { return updated(a.clip, set_clip_speed(ctx, a)); });
            },
            [&](SetClipPitch& a) -> Routed { return updated(a.clip, set_clip_pitch(ctx, a)); },
            [&](SetClipCrop& a) -> Routed { return updated(a.clip, set_clip_crop(ctx, a)); },
            [&](SetClipAudio& a) -> Routed { return updated(a.clip, set_clip_audio(ctx, a)); },
            [&](SetDenoise& a) -> Routed { return updated(a.clip, set_denoise(ctx, a)); },
            [&](TrimClip& a) -> Routed {
                return guarded(ctx, [&] { return updated(a.clip, trim_clip(ctx, a)); });
            },
            [&](ClearBeats& a) -> Routed { return updated(a.clip, clear_beats(ctx, a)); },
            [&](SetClipMask& a) -> Routed { return updated(a.clip, set_clip_mask(ctx, std::move(a))); },
            [&](SetClipBlendMode& a) -> Routed { return updated(a.clip, set_clip_blend_mode(ctx, a)); },
            [&](SetMotionBlur& a) -> Routed { return updated(a.clip, set_motion_blur(ctx, a)); },
            [&](SetClipLayerStyles& a) -> Routed {
                return updated(a.clip, set_clip_layer_styles(ctx, std::move(a)));
            },
            [&](SetClipChroma& a) -> Routed { return updated(a.clip, set_clip_chroma(ctx, std::move(a))); },
            [&](SetClipStabilize& a) -> Routed { return updated(a.clip, set_clip_stabilize(ctx, a)); },
            [&](SetClipFilter& a) -> Routed { return updated(a.clip, set_clip_filter(ctx, std::move(a))); },
            [&](SetClipLut& a) -> Routed { return updated(a.clip, set_clip_lut(ctx, std::move(a))); },
            [&](SetClipAdjustments& a) -> Routed {
                return updated(a.clip, set_clip_adjustments(ctx, std::move(a)));
            },
            [&](SetClipAnimation& a) -> Routed {
                return updated(a.clip, set_clip_animation(ctx, std::move(a)));
            },
            [&](SetAudioRole& a) -> Routed { return updated(a.clip, set_audio_role(ctx, a)); },
            // ---- parameters, keyframes and effects
            [&](SetParamKeyframe& a) -> Routed {
                return updated(a.clip, set_param_keyframe(ctx, std::move(a)));
            },
            [&](RemoveParamKeyframe& a) -> Routed {
                return updated(a.clip, remove_param_keyframe(ctx, std::move(a)));
            },
            [&](SetParamConstant& a) -> Routed {
                return updated(a.clip, set_param_constant(ctx, std::move(a)));
            },
            [&](ApplyEasingPreset& a) -> Routed {
                return updated(a.clip, apply_easing_preset(ctx, std::move(a)));
            },
            [&](AddEffect& a) -> Routed { return updated(a.clip, add_effect(ctx, a)); },
            [&](RemoveEffect& a) -> Routed { return updated(a.clip, remove_effect(ctx, a)); },
            [&](MoveEffect& a) -> Routed { return updated(a.clip, move_effect(ctx, a)); },
            [&](SetEffectParam& a) -> Routed { return updated(a.clip, set_effect_param(ctx, a)); },
            // ---- tracks
            [&](AddTrack& a) -> Routed {
                auto added = add_track(ctx, std::move(a));
                if (!added) {
                    return std::unexpected(std::move(added.error()));
                }
                return Dispatched{outcome::Edited{change::CreatedTrack{added->track}},
                                  std::move(added->undo)};
            },
            [&](RemoveTrack& a) -> Routed {
                return guarded(ctx, [&] {
                    return edited(run_entry(std::make_unique<RemoveTrackEntry>(a.track), ctx),
                                  change::RemovedTrack{a.track});
                });
            },
            [&](MoveTrack& a) -> Routed {
                return edited(move_track(ctx, a.track, a.index), change::UpdatedTrack{a.track});
            },
            [&](SetTrackName& a) -> Routed {
                return edited(set_track_name(ctx, a.track, std::move(a.name)),
                              change::UpdatedTrack{a.track});
            },
            [&](SetTrackEnabled& a) -> Routed {
                return edited(set_track_flags(ctx, a.track, a.value, {}, {}, {}),
                              change::UpdatedTrack{a.track});
            },
            [&](SetTrackMuted& a) -> Routed {
                return edited(set_track_flags(ctx, a.track, {}, a.value, {}, {}),
                              change::UpdatedTrack{a.track});
            },
            [&](SetTrackLocked& a) -> Routed {
                return edited(set_track_flags(ctx, a.track, {}, {}, a.value, {}),
                              change::UpdatedTrack{a.track});
            },
            [&](SetTrackDuckSource& a) -> Routed {
                return edited(set_track_flags(ctx, a.track, {}, {}, {}, a.value),
                              change::UpdatedTrack{a.track});
            },
            // ---- compound edits
            [&](RippleInsert& a) -> Routed {
                return guarded(ctx, [&] {
                    return created_clip(edit::ripple_insert(ctx, a.track, a.media, a.source, a.start));
                });
            },
            [&](FreezeFrame& a) -> Routed {
                return guarded(ctx, [&] {
                    return created_clip(edit::freeze_frame(ctx, a.clip, a.at, a.duration));
                });
            },
            [&](ExtractAudio& a) -> Routed {
                return created_clip(edit::extract_audio(ctx, a.clip, a.target_track));
            },
            [](auto&) -> Routed { return std::nullopt; },
        },
        action);
}

}  // namespace tarvine::engine::action
