#include "tarvine/engine/compound_entry.hpp"

#include <ranges>

#include "tarvine/engine/history.hpp"
#include "tarvine/engine/log.hpp"

namespace tarvine::engine {

std::expected<UndoEntryPtr, EngineError> CompoundEntry::run(EditContext& ctx) {
    std::vector<UndoEntryPtr> inverses;
    inverses.reserve(entries_.size());
    for (auto& entry : std::views::reverse(entries_)) {
        auto inverse = run_entry(std::move(entry), ctx);
        if (inverse) {
            inverses.push_back(std::move(*inverse));
            continue;
        }
        // Put back what already ran, newest first, so that a failed step
        // leaves the project as it was before this compound.
        for (auto& done : std::views::reverse(inverses)) {
            if (!run_entry(std::move(done), ctx)) {
                log::action().error(
                    "compound rollback failed after a partial apply; state may be inconsistent");
                ctx.history.mark_inconsistent();
                break;
            }
        }
        return std::unexpected(std::move(inverse.error()));
    }
    return std::make_unique<CompoundEntry>(std::move(inverses));
}

}  // namespace tarvine::engine
