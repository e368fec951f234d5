#include "tarvine/engine/link_assignments.hpp"

#include "tarvine/models/project.hpp"

namespace tarvine::engine {
namespace {

std::expected<std::unique_ptr<LinkAssignmentsEntry>, EngineError> assign(
    const std::vector<LinkAssignment>& assignments, EditContext& ctx) {
    for (const auto& a : assignments) {
        if (ctx.project.clip(a.clip) == nullptr) {
            return std::unexpected(
                EngineError(models::ModelError(models::model_error::UnknownClip{a.clip})));
        }
    }
    std::vector<LinkAssignment> replaced;
    replaced.reserve(assignments.size());
    for (const auto& a : assignments) {
        models::Clip* clip = ctx.project.clip(a.clip);
        replaced.push_back(LinkAssignment{a.clip, clip->link});
        clip->link = a.link;
    }
    return std::make_unique<LinkAssignmentsEntry>(std::move(replaced));
}

}  // namespace

std::expected<UndoEntryPtr, EngineError> LinkAssignmentsEntry::run(EditContext& ctx) {
    auto inverse = assign(assignments_, ctx);
    if (!inverse) {
        return std::unexpected(std::move(inverse.error()));
    }
    return UndoEntryPtr(std::move(*inverse));
}

namespace action {
std::expected<std::unique_ptr<LinkAssignmentsEntry>, EngineError> apply_link_assignments(
    std::unique_ptr<LinkAssignmentsEntry> entry, EditContext& ctx) {
    return assign(entry->assignments(), ctx);
}
}  // namespace action

}  // namespace tarvine::engine
