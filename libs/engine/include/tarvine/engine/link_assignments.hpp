#pragma once

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "tarvine/engine/undo_entry.hpp"
#include "tarvine/models/ids.hpp"

namespace tarvine::engine {

struct LinkAssignment {
    models::ClipId clip;
    std::optional<models::LinkId> link;  // none: not linked
    bool operator==(const LinkAssignment&) const = default;
};

// Sets the link of each listed clip, in order; its run yields the entry
// holding the links it replaced. Fails, before changing anything, on the
// first clip that does not exist.
class LinkAssignmentsEntry final : public UndoEntry {
public:
    explicit LinkAssignmentsEntry(std::vector<LinkAssignment> assignments)
        : assignments_(std::move(assignments)) {}
    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

    [[nodiscard]] const std::vector<LinkAssignment>& assignments() const { return assignments_; }

private:
    std::vector<LinkAssignment> assignments_;
};

namespace action {
// Applies the entry (consuming it) and returns the entry that reverses it.
std::expected<std::unique_ptr<LinkAssignmentsEntry>, EngineError> apply_link_assignments(
    std::unique_ptr<LinkAssignmentsEntry> entry, EditContext& ctx);
}  // namespace action

}  // namespace tarvine::engine
