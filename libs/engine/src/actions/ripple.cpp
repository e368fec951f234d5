#include "tarvine/engine/ripple_actions.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "support.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using namespace support;

std::expected<UndoEntryPtr, EngineError> ripple_delete(EditContext& ctx, models::ClipId clip) {
    const auto track = ctx.project.timeline.track_of_clip(clip);
    if (!track) {
        return unknown_clip(clip);
    }
    auto removed = ctx.project.ripple_delete_clip(clip);
    if (!removed) {
        return model_failure(std::move(removed.error()));
    }
    return std::make_unique<RippleRestoreEntry>(std::move(*removed), *track);
}

std::expected<UndoEntryPtr, EngineError> RippleDeleteEntry::run(EditContext& ctx) {
    return ripple_delete(ctx, clip_);
}

std::expected<UndoEntryPtr, EngineError> RippleRestoreEntry::run(EditContext& ctx) {
    models::Timeline& timeline = ctx.project.timeline;
    models::Track* track = timeline.track(track_);
    if (track == nullptr) {
        return unknown_track(track_);
    }
    const core::RationalTime duration = clip_.timeline.duration;
    const std::int64_t from = clip_.timeline.start.value;

    // Every moved clip's new start, worked out before any clip moves.
    struct Move {
        models::Clip* clip;
        std::int64_t old_start;
        std::int64_t new_start;
    };
    std::vector<Move> moves;
    for (auto& [id, clip] : track->clips) {
        if (clip.timeline.start.value < from) {
            continue;
        }
        if (clip.timeline.start.rate != duration.rate) {
            return std::unexpected(EngineError(engine_error::Time{
                core::TimeError{core::TimeError::RateMismatch{duration.rate, clip.timeline.start.rate}}}));
        }
        std::int64_t moved = 0;
        if (__builtin_add_overflow(clip.timeline.start.value, duration.value, &moved)) {
            return std::unexpected(
                EngineError(engine_error::Time{core::TimeError{core::TimeError::Overflow{}}}));
        }
        moves.push_back(Move{&clip, clip.timeline.start.value, moved});
    }
    if (timeline.clip_index.contains(clip_.id)) {
        return model_failure(models::ModelError(models::model_error::DuplicateClipId{clip_.id}));
    }

    for (const Move& m : moves) {
        m.clip->timeline.start.value = m.new_start;
    }
    const models::ClipId id = clip_.id;
    auto inserted = timeline.insert_clip(track_, std::move(clip_));
    if (!inserted) {
        // Refused by the track (kind, overlap or rate): the moved clips go
        // back to where they were, so a failed restore changes nothing.
        for (const Move& m : moves) {
            m.clip->timeline.start.value = m.old_start;
        }
        return model_failure(std::move(inserted.error()));
    }
    return std::make_unique<RippleDeleteEntry>(id);
}

std::expected<UndoEntryPtr, EngineError> shift_clips(EditContext& ctx, models::TrackId track,
                                                     core::RationalTime at,
                                                     core::RationalTime delta) {
    auto shifted = ctx.project.shift_track_clips(track, at, delta);
    if (!shifted) {
        return model_failure(std::move(shifted.error()));
    }
    const core::RationalTime from = shifted->value_or(at);
    return std::make_unique<ShiftEntry>(track, from, core::RationalTime{-delta.value, delta.rate});
}

std::expected<UndoEntryPtr, EngineError> ShiftEntry::run(EditContext& ctx) {
    return shift_clips(ctx, track_, from_, delta_);
}

}  // namespace tarvine::engine::action
