#include "tarvine/engine/marker_actions.hpp"

#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {
namespace {

EngineError unknown_marker(models::MarkerId id) {
    return models::ModelError(models::model_error::UnknownMarker{id});
}

}  // namespace

std::expected<UndoEntryPtr, EngineError> RemoveMarkerEntry::run(EditContext& ctx) {
    auto removed = ctx.project.timeline.remove_marker(marker_);
    if (!removed) {
        return std::unexpected(unknown_marker(marker_));
    }
    return std::make_unique<ReinsertMarkerEntry>(std::move(*removed));
}

std::expected<UndoEntryPtr, EngineError> ReinsertMarkerEntry::run(EditContext& ctx) {
    const models::MarkerId id = marker_.id;
    auto added = ctx.project.timeline.add_marker(std::move(marker_));
    if (!added) {
        return std::unexpected(EngineError(std::move(added.error())));
    }
    return std::make_unique<RemoveMarkerEntry>(id);
}

std::expected<UndoEntryPtr, EngineError> MarkerValuesEntry::run(EditContext& ctx) {
    auto& timeline = ctx.project.timeline;
    const models::Marker* current = timeline.marker(marker_);
    if (current == nullptr) {
        return std::unexpected(unknown_marker(marker_));
    }
    auto inverse =
        std::make_unique<MarkerValuesEntry>(marker_, current->tick, current->name, current->color);
    auto written = timeline.set_marker(marker_, tick_, std::move(name_), color_);
    if (!written) {
        return std::unexpected(EngineError(std::move(written.error())));
    }
    return inverse;
}

std::expected<AddedMarker, EngineError> add_marker(EditContext& ctx, AddMarker payload) {
    auto& timeline = ctx.project.timeline;
    const models::MarkerColor color =
        payload.color.value_or(models::marker_color_cycle(timeline.markers.size()));
    auto id = models::MarkerId::next();
    if (!id) {
        return std::unexpected(EngineError(models::ModelError(id.error())));
    }
    auto added = timeline.add_marker(
        models::Marker{*id, payload.tick, std::move(payload.name), color});
    if (!added) {
        return std::unexpected(EngineError(std::move(added.error())));
    }
    return AddedMarker{*added, std::make_unique<RemoveMarkerEntry>(*added)};
}

std::expected<UndoEntryPtr, EngineError> set_marker(EditContext& ctx, SetMarker payload) {
    const models::Marker* current = ctx.project.timeline.marker(payload.marker);
    if (current == nullptr) {
        return std::unexpected(unknown_marker(payload.marker));
    }
    // Running the values entry is exactly the edit: it writes the payload's
    // values and yields the entry holding the ones they replaced.
    MarkerValuesEntry edit(payload.marker, payload.tick, std::move(payload.name), payload.color);
    return edit.run(ctx);
}

}  // namespace tarvine::engine::action
