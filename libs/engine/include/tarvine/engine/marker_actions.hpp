#pragma once

#include <expected>
#include <string>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/marker.hpp"

namespace tarvine::engine::action {

// Removes a marker; yields the entry that puts it back whole.
class RemoveMarkerEntry final : public UndoEntry {
public:
    explicit RemoveMarkerEntry(models::MarkerId marker) : marker_(marker) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::MarkerId marker_;
};

// Adds a removed marker back under its own id; yields its removal.
class ReinsertMarkerEntry final : public UndoEntry {
public:
    explicit ReinsertMarkerEntry(models::Marker marker) : marker_(std::move(marker)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::Marker marker_;
};

// Writes a marker's tick, name and colour; yields the values it replaced.
class MarkerValuesEntry final : public UndoEntry {
public:
    MarkerValuesEntry(models::MarkerId marker, core::RationalTime tick, std::string name,
                      models::MarkerColor color)
        : marker_(marker), tick_(tick), name_(std::move(name)), color_(color) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::MarkerId marker_;
    core::RationalTime tick_;
    std::string name_;
    models::MarkerColor color_;
};

struct AddedMarker {
    models::MarkerId marker;
    UndoEntryPtr undo;
};

// A marker with a fresh id; without a colour it takes the next one of the
// colour cycle (by the number of markers already there).
std::expected<AddedMarker, EngineError> add_marker(EditContext& ctx, AddMarker payload);
std::expected<UndoEntryPtr, EngineError> set_marker(EditContext& ctx, SetMarker payload);

}  // namespace tarvine::engine::action
