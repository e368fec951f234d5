#pragma once

#include <expected>
#include <string>

#include "tarvine/engine/action.hpp"
#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/canvas.hpp"

namespace tarvine::engine::action {

// Swaps its name with the project's; never fails.
class ProjectNameEntry final : public UndoEntry {
public:
    explicit ProjectNameEntry(std::string name) : name_(std::move(name)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    std::string name_;
};

// Swaps its settings with the timeline's canvas settings; never fails.
class CanvasEntry final : public UndoEntry {
public:
    explicit CanvasEntry(models::CanvasSettings canvas) : canvas_(canvas) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

private:
    models::CanvasSettings canvas_;
};

// No checks: an empty name or the current one is accepted and still undoable.
UndoEntryPtr rename_project(EditContext& ctx, RenameProject payload);
UndoEntryPtr set_canvas(EditContext& ctx, const SetCanvas& payload);

}  // namespace tarvine::engine::action
