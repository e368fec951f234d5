#pragma once

#include <vector>

#include "tarvine/engine/undo_entry.hpp"

namespace tarvine::engine {

// Several entries run as one step. The entries are held in the order in
// which their edits were applied and run from the last to the first; the
// inverse holds the collected inverses, so it replays the edits in their
// first order. When a part fails, the parts already run are reversed again
// before the first error is returned.
class CompoundEntry final : public UndoEntry {
public:
    explicit CompoundEntry(std::vector<UndoEntryPtr> entries) : entries_(std::move(entries)) {}

    std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) override;

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    std::vector<UndoEntryPtr> entries_;
};

}  // namespace tarvine::engine
