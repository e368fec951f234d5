#include "tarvine/engine/track_actions.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "support.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

using namespace support;

namespace {

std::optional<std::size_t> position_of(const models::Timeline& timeline, models::TrackId track) {
    const auto it = std::find(timeline.order.begin(), timeline.order.end(), track);
    if (it == timeline.order.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - timeline.order.begin());
}

}  // namespace

std::expected<CreatedTrack, EngineError> add_track(EditContext& ctx, AddTrack payload) {
    auto id = models::TrackId::next();
    if (!id) {
        return model_failure(models::ModelError(id.error()));
    }
    models::Track track = models::Track::make(*id, payload.kind, std::move(payload.name), payload.pinned);
    auto added = payload.index ? ctx.project.timeline.insert_track_at(std::move(track), *payload.index)
                               : ctx.project.timeline.push_track(std::move(track));
    if (!added) {
        return model_failure(std::move(added.error()));
    }
    return CreatedTrack{*added, std::make_unique<RemoveTrackEntry>(*added)};
}

std::expected<UndoEntryPtr, EngineError> remove_track(EditContext& ctx, models::TrackId track) {
    const auto position = position_of(ctx.project.timeline, track);
    if (!position) {
        return unknown_track(track);
    }
    std::optional<models::Track> removed = ctx.project.timeline.remove_track(track);
    if (!removed) {
        return unknown_track(track);
    }
    return std::make_unique<RestoreTrackEntry>(std::move(*removed), *position);
}

std::expected<UndoEntryPtr, EngineError> RemoveTrackEntry::run(EditContext& ctx) {
    return remove_track(ctx, track_);
}

std::expected<UndoEntryPtr, EngineError> RestoreTrackEntry::run(EditContext& ctx) {
    const models::TrackId id = track_.id;
    auto restored = ctx.project.timeline.restore_track(std::move(track_), position_);
    if (!restored) {
        return model_failure(std::move(restored.error()));
    }
    return std::make_unique<RemoveTrackEntry>(id);
}

std::expected<UndoEntryPtr, EngineError> move_track(EditContext& ctx, models::TrackId track,
                                                    std::size_t index) {
    const auto position = position_of(ctx.project.timeline, track);
    if (!position) {
        return unknown_track(track);
    }
    if (auto moved = ctx.project.timeline.move_track(track, index); !moved) {
        return model_failure(std::move(moved.error()));
    }
    return std::make_unique<MoveTrackEntry>(track, *position, index);
}

std::expected<UndoEntryPtr, EngineError> MoveTrackEntry::run(EditContext& ctx) {
    if (auto moved = ctx.project.timeline.move_track(track_, to_); !moved) {
        return model_failure(std::move(moved.error()));
    }
    return std::make_unique<MoveTrackEntry>(track_, back_, to_);
}

std::expected<UndoEntryPtr, EngineError> set_track_name(EditContext& ctx, models::TrackId track,
                                                        std::string name) {
    models::Track* t = ctx.project.timeline.track(track);
    if (t == nullptr) {
        return unknown_track(track);
    }
    std::swap(t->name, name);
    return std::make_unique<TrackNameEntry>(std::move(name), track);
}

std::expected<UndoEntryPtr, EngineError> TrackNameEntry::run(EditContext& ctx) {
    return set_track_name(ctx, track_, std::move(name_));
}

std::expected<UndoEntryPtr, EngineError> set_track_flags(EditContext& ctx, models::TrackId track,
                                                         std::optional<bool> enabled,
                                                         std::optional<bool> muted,
                                                         std::optional<bool> locked,
                                                         std::optional<bool> duck_source) {
    models::Track* t = ctx.project.timeline.track(track);
    if (t == nullptr) {
        return unknown_track(track);
    }
    const TrackFlags before{t->enabled, t->muted, t->locked, t->duck_source};
    t->enabled = enabled.value_or(t->enabled);
    t->muted = muted.value_or(t->muted);
    t->locked = locked.value_or(t->locked);
    t->duck_source = duck_source.value_or(t->duck_source);
    return std::make_unique<TrackFlagsEntry>(track, before);
}

std::expected<UndoEntryPtr, EngineError> TrackFlagsEntry::run(EditContext& ctx) {
    return set_track_flags(ctx, track_, flags_.enabled, flags_.muted, flags_.locked,
                           flags_.duck_source);
}

}  // namespace tarvine::engine::action
