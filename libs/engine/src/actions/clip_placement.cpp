#include "tarvine/engine/clip_placement_actions.hpp"

#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

#include "support.hpp"
#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/engine/link_assignments.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using namespace support;

namespace {

std::expected<CreatedClip, EngineError> created(std::expected<models::ClipId, models::ModelError> added) {
    if (!added) {
        return model_failure(std::move(added.error()));
    }
    return CreatedClip{*added, std::make_unique<RemoveClipEntry>(*added)};
}

// Hands the transition whose left clip is `from` to `to`, on one track.
void carry_transition(models::Track& track, models::ClipId from, models::ClipId to) {
    if (models::Transition* t = track.transition_after(from)) {
        t->left = to;
    }
}

}  // namespace

// ---- adding ---------------------------------------------------------------------

std::expected<CreatedClip, EngineError> add_clip(EditContext& ctx, AddClip payload) {
    return created(ctx.project.add_clip(payload.track, payload.media, payload.source, payload.start));
}

std::expected<CreatedClip, EngineError> add_generated(EditContext& ctx, AddGenerated payload) {
    return created(ctx.project.add_generated_clip(payload.track, std::move(payload.generator),
                                                  payload.range));
}

std::expected<CreatedClip, EngineError> duplicate_clip(EditContext& ctx, DuplicateClip payload) {
    return created(ctx.project.duplicate_clip(payload.clip, payload.track, payload.start));
}

// ---- removing -------------------------------------------------------------------

std::expected<UndoEntryPtr, EngineError> remove_clip(EditContext& ctx, models::ClipId clip) {
    const auto track = ctx.project.timeline.track_of_clip(clip);
    if (!track) {
        return unknown_clip(clip);
    }
    std::optional<models::Clip> removed = ctx.project.remove_clip(clip);
    if (!removed) {
        return unknown_clip(clip);
    }
    return std::make_unique<ReinsertClipEntry>(std::move(*removed), *track);
}

std::expected<UndoEntryPtr, EngineError> RemoveClipEntry::run(EditContext& ctx) {
    return remove_clip(ctx, clip_);
}

std::expected<UndoEntryPtr, EngineError> ReinsertClipEntry::run(EditContext& ctx) {
    const models::ClipId id = clip_.id;
    auto inserted = ctx.project.timeline.insert_clip(track_, std::move(clip_));
    if (!inserted) {
        return model_failure(std::move(inserted.error()));
    }
    return std::make_unique<RemoveClipEntry>(id);
}

// ---- moving ---------------------------------------------------------------------

std::expected<UndoEntryPtr, EngineError> move_clip(EditContext& ctx, models::ClipId clip,
                                                   models::TrackId track,
                                                   core::RationalTime start) {
    const auto from_track = ctx.project.timeline.track_of_clip(clip);
    if (!from_track) {
        return unknown_clip(clip);
    }
    const models::Clip* current = ctx.project.clip(clip);
    if (current == nullptr) {
        return unknown_clip(clip);
    }
    const core::RationalTime from_start = current->timeline.start;
    if (auto moved = ctx.project.move_clip(clip, track, start); !moved) {
        return model_failure(std::move(moved.error()));
    }
    return std::make_unique<MoveClipEntry>(clip, *from_track, from_start);
}

std::expected<UndoEntryPtr, EngineError> MoveClipEntry::run(EditContext& ctx) {
    return move_clip(ctx, clip_, track_, start_);
}

// ---- splitting ------------------------------------------------------------------

std::expected<CreatedClip, EngineError> split_clip(EditContext& ctx, models::ClipId clip,
                                                   core::RationalTime at) {
    const models::Clip* current = ctx.project.clip(clip);
    if (current == nullptr) {
        return unknown_clip(clip);
    }
    models::Clip whole = *current;
    auto right = ctx.project.split_clip(clip, at);
    if (!right) {
        return model_failure(std::move(right.error()));
    }
    // The clip's right end is now the right part's: a transition into the
    // next clip belongs to it, or the guard would find it no longer touches
    // its clips and drop it.
    bool carried = false;
    const auto track_id = ctx.project.timeline.track_of_clip(*right);
    if (models::Track* track = track_id ? ctx.project.timeline.track(*track_id) : nullptr) {
        carried = track->transition_after(clip) != nullptr;
        carry_transition(*track, clip, *right);
    }
    return CreatedClip{*right, std::make_unique<UnsplitEntry>(std::move(whole), *right, carried)};
}

std::expected<UndoEntryPtr, EngineError> UnsplitEntry::run(EditContext& ctx) {
    models::Timeline& timeline = ctx.project.timeline;
    const models::ClipId clip = whole_.id;
    const auto track_id = timeline.track_of_clip(right_);
    models::Track* track = track_id ? timeline.track(*track_id) : nullptr;
    if (track == nullptr || track->clip(right_) == nullptr) {
        return unknown_clip(right_);
    }
    models::Clip* left = ctx.project.clip(clip);
    if (left == nullptr) {
        return unknown_clip(clip);
    }

    std::optional<models::Clip> right = timeline.take_clip(right_);
    if (carried_transition_) {
        carry_transition(*track, right_, clip);
    }
    // Swapping hands the left part to the redo entry without another copy.
    std::swap(*left, whole_);
    return std::make_unique<ResplitEntry>(std::move(whole_), std::move(*right), *track_id,
                                          carried_transition_);
}

std::expected<UndoEntryPtr, EngineError> ResplitEntry::run(EditContext& ctx) {
    models::Timeline& timeline = ctx.project.timeline;
    const models::ClipId clip = left_.id;
    const models::ClipId right_id = right_.id;
    models::Clip* live = ctx.project.clip(clip);
    if (live == nullptr) {
        return unknown_clip(clip);
    }
    if (timeline.track(track_) == nullptr) {
        return unknown_track(track_);
    }
    // The left part must be in place before the right part can be checked
    // against the track; a refused insert swaps the whole clip back, so the
    // entry applies entirely or not at all.
    std::swap(*live, left_);
    auto inserted = timeline.insert_clip(track_, std::move(right_));
    if (!inserted) {
        std::swap(*ctx.project.clip(clip), left_);
        return model_failure(std::move(inserted.error()));
    }
    if (carried_transition_) {
        carry_transition(*timeline.track(track_), clip, right_id);
    }
    return std::make_unique<UnsplitEntry>(std::move(left_), right_id, carried_transition_);
}

// ---- speed curve ----------------------------------------------------------------

std::expected<UndoEntryPtr, EngineError> set_speed_curve(EditContext& ctx, SetSpeedCurve payload) {
    return edit_with_snapshot(ctx, payload.clip, [&](models::Project& project) {
        return project.set_speed_curve(payload.clip, std::move(payload.curve));
    });
}

// ---- links ----------------------------------------------------------------------

namespace {

std::expected<UndoEntryPtr, EngineError> assign(EditContext& ctx,
                                                std::vector<LinkAssignment> assignments) {
    auto applied = apply_link_assignments(
        std::make_unique<LinkAssignmentsEntry>(std::move(assignments)), ctx);
    if (!applied) {
        return std::unexpected(std::move(applied.error()));
    }
    return UndoEntryPtr(std::move(*applied));
}

}  // namespace

std::expected<UndoEntryPtr, EngineError> link_clips(EditContext& ctx,
                                                    const std::vector<models::ClipId>& clips) {
    if (clips.empty()) {
        return invalid_time_range();
    }
    // Drawn before any clip is looked up: a link that fails still uses an id.
    auto link = fresh_link_id(ctx.project.timeline);
    if (!link) {
        return std::unexpected(std::move(link.error()));
    }
    // A clip named twice is linked once: a second assignment would record
    // the new link as the one to restore, and undo would keep it.
    std::vector<LinkAssignment> assignments;
    assignments.reserve(clips.size());
    std::unordered_set<models::ClipId> seen;
    for (const models::ClipId clip : clips) {
        if (seen.insert(clip).second) {
            assignments.push_back(LinkAssignment{clip, *link});
        }
    }
    return assign(ctx, std::move(assignments));
}

std::expected<UndoEntryPtr, EngineError> unlink_clips(EditContext& ctx,
                                                      const std::vector<models::ClipId>& clips) {
    if (clips.empty()) {
        return invalid_time_range();
    }
    std::set<models::LinkId> groups;
    for (const models::ClipId id : clips) {
        const models::Clip* clip = ctx.project.clip(id);
        if (clip == nullptr) {
            return unknown_clip(id);
        }
        if (clip->link) {
            groups.insert(*clip->link);
        }
    }
    if (groups.empty()) {
        return invalid_time_range();
    }
    std::vector<LinkAssignment> assignments;
    const models::Timeline& timeline = ctx.project.timeline;
    for (const models::TrackId track_id : timeline.order) {
        const models::Track* track = timeline.track(track_id);
        if (track == nullptr) {
            continue;
        }
        for (const models::Clip* clip : track->clips_sorted()) {
            if (clip->link && groups.contains(*clip->link)) {
                assignments.push_back(LinkAssignment{clip->id, std::nullopt});
            }
        }
    }
    return assign(ctx, std::move(assignments));
}

}  // namespace tarvine::engine::action
