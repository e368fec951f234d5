#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "tarvine/engine/engine_error.hpp"

namespace tarvine::models {
struct Project;
}

namespace tarvine::engine {

class History;

// What an action handler or an undo entry may touch while it runs: the
// project, the engine's file binding and the history, lent for one call.
struct EditContext {
    models::Project& project;
    std::optional<std::filesystem::path>& binding;
    History& history;
    // Media items whose decoded frames no longer match the project after the
    // step (a relink undone or redone). The engine drops the renderer's
    // cached frames for them; null where nothing renders.
    std::vector<models::MediaId>* stale_media = nullptr;
};

class UndoEntry;
using UndoEntryPtr = std::unique_ptr<UndoEntry>;

// A self-reversing, one-shot restore step. Running it puts the project back
// as it was before the edit it was recorded for and yields the entry that
// redoes that edit; running that one undoes it again. An entry is run at
// most once (through run_entry, which drops it afterwards); dropping it
// unrun has no effect on the project.
class UndoEntry {
public:
    virtual ~UndoEntry() = default;

    // Called once. The entry may move its state out; it is destroyed
    // right after.
    virtual std::expected<UndoEntryPtr, EngineError> run(EditContext& ctx) = 0;
};

// Runs the entry and releases it, whatever the result.
inline std::expected<UndoEntryPtr, EngineError> run_entry(UndoEntryPtr entry, EditContext& ctx) {
    return entry->run(ctx);
}

}  // namespace tarvine::engine
