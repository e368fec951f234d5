#include "tarvine/engine/project_setting_actions.hpp"

#include <utility>

#include "tarvine/models/project.hpp"

namespace tarvine::engine::action {

std::expected<UndoEntryPtr, EngineError> ProjectNameEntry::run(EditContext& ctx) {
    std::swap(name_, ctx.project.name);
    return std::make_unique<ProjectNameEntry>(std::move(name_));
}

std::expected<UndoEntryPtr, EngineError> CanvasEntry::run(EditContext& ctx) {
    std::swap(canvas_, ctx.project.timeline.canvas);
    return std::make_unique<CanvasEntry>(canvas_);
}

UndoEntryPtr rename_project(EditContext& ctx, RenameProject payload) {
    std::swap(payload.name, ctx.project.name);
    return std::make_unique<ProjectNameEntry>(std::move(payload.name));
}

UndoEntryPtr set_canvas(EditContext& ctx, const SetCanvas& payload) {
    models::CanvasSettings& canvas = ctx.project.timeline.canvas;
    const models::CanvasSettings kept = canvas;
    canvas.aspect = payload.aspect;
    canvas.background = payload.background;
    return std::make_unique<CanvasEntry>(kept);
}

}  // namespace tarvine::engine::action
