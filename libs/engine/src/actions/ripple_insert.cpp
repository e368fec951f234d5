// Ripple insert: a shift of the track's later clips, then the insertion of
// the new clip into the gap, as one step.

#include <algorithm>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "module_log.hpp"
#include "tarvine/engine/compound_edits.hpp"
#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/engine/history.hpp"
#include "tarvine/engine/ripple_actions.hpp"
#include "tarvine/engine/testing/compound_faults.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action::edit {

std::int64_t insertion_length(core::RationalTime duration, core::Rational rate) {
    // An invalid rate on either side converts to 0, which the floor of one
    // tick then turns into the shortest possible push.
    return std::max<std::int64_t>(
        core::RationalTime::rescale(duration.value, duration.rate, rate), 1);
}

std::expected<CreatedClip, EngineError> ripple_insert(EditContext& ctx, models::TrackId track,
                                                      models::MediaId media,
                                                      core::TimeRange source,
                                                      core::RationalTime start) {
    const core::Rational rate = ctx.project.timeline.frame_rate;
    const std::int64_t length = insertion_length(source.duration, rate);

    auto moved = ctx.project.shift_track_clips(track, start, {length, rate});
    if (!moved) {
        return std::unexpected(EngineError(std::move(moved.error())));
    }
    // Shifting back from the first pushed clip's new start, not from
    // `start`, leaves the new clip (which begins at `start`) where it is.
    auto shift_back =
        std::make_unique<ShiftEntry>(track, moved->value_or(start), core::RationalTime{-length, rate});

    std::expected<models::ClipId, EngineError> inserted = [&]() -> std::expected<models::ClipId, EngineError> {
        if (auto fault = testing::compound_fault("ripple_insert.insert")) {
            return std::unexpected(std::move(*fault));
        }
        auto added = ctx.project.add_clip(track, media, source, start);
        if (!added) {
            return std::unexpected(EngineError(std::move(added.error())));
        }
        return *added;
    }();
    if (!inserted) {
        auto fault = testing::compound_fault("ripple_insert.rollback");
        const bool rolled_back = !fault && run_entry(std::move(shift_back), ctx).has_value();
        if (!rolled_back) {
            log::module("tarvine_engine::action::edit::ripple_insert")
                .error("ripple-insert rollback failed; hole left open track={}", track.to_string());
            ctx.history.mark_inconsistent();
        }
        return std::unexpected(std::move(inserted.error()));
    }

    std::vector<UndoEntryPtr> steps;
    steps.reserve(2);
    steps.push_back(std::move(shift_back));
    steps.push_back(std::make_unique<RemoveClipEntry>(*inserted));
    return CreatedClip{*inserted, std::make_unique<CompoundEntry>(std::move(steps))};
}

}  // namespace tarvine::engine::action::edit
