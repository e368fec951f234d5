#include "tarvine/engine/history.hpp"

#include <algorithm>

#include "tarvine/engine/compound_entry.hpp"

namespace tarvine::engine {

History::History(std::size_t depth) : depth_(std::max<std::size_t>(depth, 1)) {}

void History::push_bounded(std::deque<UndoEntryPtr>& stack, UndoEntryPtr entry) {
    while (stack.size() >= depth_) {
        stack.pop_front();
    }
    stack.push_back(std::move(entry));
}

void History::push_undo(UndoEntryPtr entry) { push_bounded(undo_, std::move(entry)); }

void History::push_redo(UndoEntryPtr entry) { push_bounded(redo_, std::move(entry)); }

void History::record(UndoEntryPtr entry) {
    if (group_) {
        group_->push_back(std::move(entry));
        return;
    }
    push_undo(std::move(entry));
    redo_.clear();
}

void History::begin_group() {
    if (!group_) {
        group_.emplace();
    }
}

void History::commit_group() {
    auto group = take_group();
    if (!group || group->empty()) {
        return;
    }
    if (group->size() == 1) {
        record(std::move(group->front()));
        return;
    }
    record(std::make_unique<CompoundEntry>(std::move(*group)));
}

std::optional<HistoryGroup> History::take_group() {
    std::optional<HistoryGroup> group = std::move(group_);
    group_.reset();
    return group;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
    group_.reset();
}

UndoEntryPtr History::pop_undo() {
    if (undo_.empty()) {
        return nullptr;
    }
    UndoEntryPtr entry = std::move(undo_.back());
    undo_.pop_back();
    return entry;
}

UndoEntryPtr History::pop_redo() {
    if (redo_.empty()) {
        return nullptr;
    }
    UndoEntryPtr entry = std::move(redo_.back());
    redo_.pop_back();
    return entry;
}

}  // namespace tarvine::engine
