#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "tarvine/engine/undo_entry.hpp"

namespace tarvine::engine {

// The entries recorded while a history group is open, in recording order.
using HistoryGroup = std::vector<UndoEntryPtr>;

// Bounded undo and redo stacks (oldest first) and at most one open group.
class History {
public:
    // A depth of 0 is taken as 1: a history always keeps its latest entry.
    explicit History(std::size_t depth);

    History(History&&) = default;
    History& operator=(History&&) = default;

    // Appends to a stack, dropping (unrun) its oldest entry when full.
    void push_undo(UndoEntryPtr entry);
    void push_redo(UndoEntryPtr entry);

    // A newly applied action's entry: into the open group (no limit, redo
    // stack kept), or onto the undo stack, which empties the redo stack.
    void record(UndoEntryPtr entry);

    // Opens an empty group; an open group stays as it is.
    void begin_group();
    // Closes the group and records its content as one step: nothing for an
    // empty group, the entry itself for one, a CompoundEntry for more.
    void commit_group();
    // Closes the group and hands its entries over (nothing when none was open).
    [[nodiscard]] std::optional<HistoryGroup> take_group();

    // Drops both stacks and the open group.
    void clear();

    // The newest entry of a stack, taken off it; null when the stack is empty.
    [[nodiscard]] UndoEntryPtr pop_undo();
    [[nodiscard]] UndoEntryPtr pop_redo();

    [[nodiscard]] std::size_t undo_len() const { return undo_.size(); }
    [[nodiscard]] std::size_t redo_len() const { return redo_.size(); }
    [[nodiscard]] std::size_t depth() const { return depth_; }
    [[nodiscard]] bool group_open() const { return group_.has_value(); }
    [[nodiscard]] std::size_t group_len() const { return group_ ? group_->size() : 0; }

    // Set by a step whose own rollback failed, leaving the project in a state
    // that no recorded entry expects. The engine reads and resets it after
    // every operation and then discards the history.
    void mark_inconsistent() { inconsistent_ = true; }
    [[nodiscard]] bool take_inconsistent() {
        const bool was = inconsistent_;
        inconsistent_ = false;
        return was;
    }

private:
    void push_bounded(std::deque<UndoEntryPtr>& stack, UndoEntryPtr entry);

    std::deque<UndoEntryPtr> undo_;
    std::deque<UndoEntryPtr> redo_;
    std::optional<HistoryGroup> group_;
    std::size_t depth_;
    bool inconsistent_ = false;
};

}  // namespace tarvine::engine
