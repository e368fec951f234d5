// Freeze frame: unlink, split, shift and insert as one step. Every check
// runs before the first edit, so the edits fail only in ways no check
// foresaw; those are rolled back with the entries collected so far.

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "module_log.hpp"
#include "support.hpp"
#include "tarvine/engine/compound_edits.hpp"
#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/engine/history.hpp"
#include "tarvine/engine/link_assignments.hpp"
#include "tarvine/engine/ripple_actions.hpp"
#include "tarvine/engine/testing/compound_faults.hpp"
#include "tarvine/models/clip_ops.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/models/retiming.hpp"

namespace tarvine::engine::action::edit {
namespace {

__extension__ using i128 = __int128;

using models::ClipId;
using models::ModelError;
using models::TrackId;
namespace me = models::model_error;

using support::invalid_parameter;
using support::link_partner;
using support::model_failure;

bool fits(i128 v) {
    return v >= std::numeric_limits<std::int64_t>::min() &&
           v <= std::numeric_limits<std::int64_t>::max();
}

// Over the track's clips by start: rates, lengths, representable ends and
// no overlap, so that the split and the shift meet the layout they expect.
std::expected<void, EngineError> check_layout(const models::Track& track, core::Rational rate) {
    const std::vector<const models::Clip*> sorted = track.clips_sorted();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const core::TimeRange& r = sorted[i]->timeline;
        for (const core::Rational got : {r.start.rate, r.duration.rate}) {
            if (got != rate) {
                return model_failure(ModelError(me::RateMismatch{rate, got}));
            }
        }
        if (r.duration.value < 1) {
            return model_failure(ModelError(me::InvalidTimeRange{}));
        }
        const i128 end = static_cast<i128>(r.start.value) + r.duration.value;
        if (!fits(end)) {
            return model_failure(ModelError(me::TimeOverflow{}));
        }
        if (i + 1 < sorted.size() && end > sorted[i + 1]->timeline.start.value) {
            return model_failure(ModelError(me::ClipOverlap{track.id}));
        }
    }
    return {};
}

// The pushed clips move together with their link groups only when every
// member is among them.
std::expected<void, EngineError> check_pushed_links(const models::Timeline& timeline,
                                                    const models::Track& track, std::int64_t at) {
    for (const models::Clip* pushed : track.clips_sorted()) {
        if (pushed->timeline.start.value < at || !pushed->link) {
            continue;
        }
        for (const auto& [other_track_id, other_track] : timeline.tracks) {
            for (const auto& [other_id, other] : other_track.clips) {
                if (other.link != pushed->link) {
                    continue;
                }
                const auto indexed = timeline.track_of_clip(other_id);
                if (!indexed || *indexed != track.id || other.timeline.start.value < at) {
                    return invalid_parameter(fmt::format(
                        "freezing would desynchronize linked clip {}; unlink the group first",
                        pushed->id.to_string()));
                }
            }
        }
    }
    return {};
}

// Pushing the clips from `at` on by `duration` keeps every start and end
// representable.
std::expected<void, EngineError> check_push(const models::Track& track, const models::Clip& clip,
                                            std::int64_t at, std::int64_t duration) {
    for (const auto& [id, other] : track.clips) {
        const core::TimeRange& r = other.timeline;
        if (r.start.value < at) {
            continue;
        }
        const i128 start = static_cast<i128>(r.start.value) + duration;
        if (!fits(start) || !fits(start + r.duration.value)) {
            return model_failure(ModelError(me::TimeOverflow{}));
        }
    }
    const i128 clip_end =
        static_cast<i128>(clip.timeline.start.value) + clip.timeline.duration.value;
    if (clip.timeline.start.value < at && at < clip_end && !fits(clip_end + duration)) {
        return model_failure(ModelError(me::TimeOverflow{}));
    }
    return {};
}

struct Plan {
    TrackId track;
    models::Clip frozen;
    bool unlink;
    bool split;
};

std::expected<Plan, EngineError> check(const models::Project& project, ClipId clip_id,
                                       core::RationalTime at, core::RationalTime duration) {
    const models::Timeline& timeline = project.timeline;
    const core::Rational rate = timeline.frame_rate;
    for (const core::Rational got : {at.rate, duration.rate}) {
        if (got != rate) {
            return model_failure(ModelError(me::RateMismatch{rate, got}));
        }
    }
    if (rate.num <= 0 || rate.den <= 0 || duration.value < 1) {
        return model_failure(ModelError(me::InvalidTimeRange{}));
    }
    const auto track_id = timeline.track_of_clip(clip_id);
    if (!track_id) {
        return model_failure(ModelError(me::UnknownClip{clip_id}));
    }
    const models::Track* track = timeline.track(*track_id);
    if (track == nullptr) {
        return model_failure(ModelError(me::UnknownTrack{*track_id}));
    }
    if (track->kind != models::TrackKind::Video) {
        return invalid_parameter(
            fmt::format("freeze frame requires a clip on a video track (clip {} is on {})",
                        clip_id.to_string(), track_id->to_string()));
    }
    if (track->locked) {
        return invalid_parameter(
            fmt::format("source video track {} is locked", track_id->to_string()));
    }
    if (auto ok = check_layout(*track, rate); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    const models::Clip* stored = track->clip(clip_id);
    if (stored == nullptr) {
        return model_failure(ModelError(me::UnknownClip{clip_id}));
    }
    const models::Clip snapshot = *stored;
    const auto* media_ref = snapshot.media_source();
    if (media_ref == nullptr) {
        return invalid_parameter("freeze frame requires a media-backed clip");
    }
    if (snapshot.freeze_frame) {
        return invalid_parameter(
            fmt::format("clip {} is already a freeze frame", clip_id.to_string()));
    }
    const models::MediaSource* media = project.find_media(media_ref->media);
    if (media == nullptr) {
        return model_failure(ModelError(me::UnknownMedia{media_ref->media}));
    }
    if (media->is_image || (media->width == 0 && media->has_audio)) {
        return invalid_parameter(
            fmt::format("clip {} does not reference video media", clip_id.to_string()));
    }
    const std::int64_t start = snapshot.timeline.start.value;
    const i128 end_wide = static_cast<i128>(start) + snapshot.timeline.duration.value;
    if (!fits(end_wide)) {
        return model_failure(ModelError(me::TimeOverflow{}));
    }
    const auto end = static_cast<std::int64_t>(end_wide);
    if (at.value < start || at.value > end) {
        return model_failure(ModelError(me::InvalidTimeRange{}));
    }
    if (at.value == start && (snapshot.animation_in || snapshot.animation_combo)) {
        return invalid_parameter(
            "cannot freeze at a clip start with an active entrance/combo animation");
    }
    if (at.value == end && (snapshot.animation_out || snapshot.animation_combo)) {
        return invalid_parameter("cannot freeze at a clip end with an active exit/combo animation");
    }
    if (snapshot.link) {
        if (auto partner = link_partner(timeline, clip_id, *snapshot.link)) {
            return invalid_parameter(
                fmt::format("clip {} is linked to {}; unlink the group before freezing a frame",
                            clip_id.to_string(), partner->to_string()));
        }
    }
    if (auto ok = check_pushed_links(timeline, *track, at.value); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    // At the clip's end the held frame is its last one.
    const core::RationalTime sample = at.value == end ? core::RationalTime{end - 1, rate} : at;
    auto source_time = models::source_time_at(snapshot, sample);
    if (!source_time) {
        return model_failure(std::move(source_time.error()));
    }
    if (!*source_time) {
        return model_failure(ModelError(me::InvalidTimeRange{}));
    }
    const core::TimeRange range{at, duration};
    if (!range.end()) {
        return model_failure(ModelError(me::TimeOverflow{}));
    }
    if (auto ok = check_push(*track, snapshot, at.value, duration.value); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    auto frozen = models::freeze_frame_at(snapshot, **source_time, range);
    if (!frozen) {
        return model_failure(std::move(frozen.error()));
    }
    return Plan{*track_id, std::move(*frozen), snapshot.link.has_value(),
                start < at.value && at.value < end};
}

// Applies the collected entries newest first; stops at the first that fails.
void rollback(EditContext& ctx, std::vector<UndoEntryPtr> undo, const EngineError& error) {
    while (!undo.empty()) {
        UndoEntryPtr entry = std::move(undo.back());
        undo.pop_back();
        std::optional<EngineError> failed = testing::compound_fault("freeze_frame.rollback");
        if (!failed) {
            auto inverse = run_entry(std::move(entry), ctx);
            if (!inverse) {
                failed = std::move(inverse.error());
            }
        }
        if (failed) {
            log::module("tarvine_engine::action::edit::freeze_frame")
                .error("freeze-frame rollback failed after {}: {}", error.message(),
                       failed->message());
            ctx.history.mark_inconsistent();
            return;
        }
    }
}

}  // namespace

std::expected<CreatedClip, EngineError> freeze_frame(EditContext& ctx, ClipId clip,
                                                     core::RationalTime at,
                                                     core::RationalTime duration) {
    auto plan = check(ctx.project, clip, at, duration);
    if (!plan) {
        return std::unexpected(std::move(plan.error()));
    }
    const ClipId frozen_id = plan->frozen.id;
    std::vector<UndoEntryPtr> undo;
    undo.reserve(4);

    // Each step yields the entry that reverses it, or the error that stops
    // the edit.
    auto step = [&](std::string_view name, auto&& perform) -> std::optional<EngineError> {
        if (auto fault = testing::compound_fault(name)) {
            return fault;
        }
        std::expected<UndoEntryPtr, EngineError> done = perform();
        if (!done) {
            return std::move(done.error());
        }
        undo.push_back(std::move(*done));
        return std::nullopt;
    };

    std::optional<EngineError> failed;
    if (plan->unlink) {
        failed = step("freeze_frame.unlink", [&]() -> std::expected<UndoEntryPtr, EngineError> {
            auto inverse =
                apply_link_assignments(std::make_unique<LinkAssignmentsEntry>(
                                           std::vector<LinkAssignment>{{clip, std::nullopt}}),
                                       ctx);
            if (!inverse) {
                return std::unexpected(std::move(inverse.error()));
            }
            return UndoEntryPtr(std::move(*inverse));
        });
    }
    if (!failed && plan->split) {
        failed = step("freeze_frame.split", [&]() -> std::expected<UndoEntryPtr, EngineError> {
            auto split = split_clip(ctx, clip, at);
            if (!split) {
                return std::unexpected(std::move(split.error()));
            }
            return std::move(split->undo);
        });
    }
    if (!failed) {
        failed =
            step("freeze_frame.shift", [&] { return shift_clips(ctx, plan->track, at, duration); });
    }
    if (!failed) {
        failed = step("freeze_frame.insert", [&] {
            return run_entry(
                std::make_unique<ReinsertClipEntry>(std::move(plan->frozen), plan->track), ctx);
        });
    }
    if (failed) {
        rollback(ctx, std::move(undo), *failed);
        return std::unexpected(std::move(*failed));
    }
    return CreatedClip{frozen_id, std::make_unique<CompoundEntry>(std::move(undo))};
}

}  // namespace tarvine::engine::action::edit
