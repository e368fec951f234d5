#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarvine/engine/compound_entry.hpp"
#include "tarvine/engine/history.hpp"

using namespace tarvine::engine;

namespace {

// An entry that only notes when it is dropped, so a test can tell which one
// a full stack threw away.
class Tagged final : public UndoEntry {
public:
    Tagged(int tag, std::vector<int>* dropped) : tag_(tag), dropped_(dropped) {}
    ~Tagged() override { dropped_->push_back(tag_); }
    std::expected<UndoEntryPtr, EngineError> run(EditContext&) override {
        return std::unexpected(EngineError::unsupported("not runnable"));
    }
    int tag() const { return tag_; }

private:
    int tag_;
    std::vector<int>* dropped_;
};

int tag_of(const UndoEntryPtr& e) { return dynamic_cast<const Tagged&>(*e).tag(); }

}  // namespace

TEST(History, DepthBoundsEachStackAndDropsTheOldest) {
    struct Case {
        std::size_t depth;
        int pushes;
        std::size_t kept;
        std::vector<int> dropped;
    };
    const std::vector<Case> cases = {
        {0, 2, 1, {0}},       // depth 0 still keeps one entry
        {1, 2, 1, {0}},
        {100, 100, 100, {}},
        {100, 101, 100, {0}},  // the 101st drops the oldest
    };
    for (const auto& c : cases) {
        std::vector<int> dropped;
        History h(c.depth);
        for (int i = 0; i < c.pushes; ++i) {
            h.push_undo(std::make_unique<Tagged>(i, &dropped));
        }
        EXPECT_EQ(h.undo_len(), c.kept) << "depth " << c.depth;
        EXPECT_EQ(dropped, c.dropped) << "depth " << c.depth;
        EXPECT_EQ(tag_of(h.pop_undo()), c.pushes - 1);
        dropped.clear();
        for (int i = 0; i < c.pushes; ++i) {
            h.push_redo(std::make_unique<Tagged>(i, &dropped));
        }
        EXPECT_EQ(h.redo_len(), c.kept);
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST(History, RecordOutsideAGroupEmptiesRedoInsideKeepsIt) {
    std::vector<int> dropped;
    History h(10);
    h.push_redo(std::make_unique<Tagged>(1, &dropped));
    h.push_redo(std::make_unique<Tagged>(2, &dropped));

    h.begin_group();
    h.record(std::make_unique<Tagged>(3, &dropped));
    EXPECT_EQ(h.redo_len(), 2u);
    EXPECT_EQ(h.undo_len(), 0u);
    EXPECT_EQ(h.group_len(), 1u);

    // A one-entry group is recorded as that very entry, not as a compound.
    h.commit_group();
    EXPECT_FALSE(h.group_open());
    EXPECT_EQ(h.redo_len(), 0u);
    ASSERT_EQ(h.undo_len(), 1u);
    EXPECT_EQ(tag_of(h.pop_undo()), 3);

    h.push_redo(std::make_unique<Tagged>(4, &dropped));
    h.record(std::make_unique<Tagged>(5, &dropped));
    EXPECT_EQ(h.redo_len(), 0u);
    EXPECT_EQ(h.undo_len(), 1u);
}

TEST(History, GroupsCommitAsOneStepAndIgnoreNesting) {
    std::vector<int> dropped;
    History h(10);
    h.push_redo(std::make_unique<Tagged>(0, &dropped));

    // An empty group records nothing and keeps the redo stack.
    h.begin_group();
    h.commit_group();
    EXPECT_EQ(h.undo_len(), 0u);
    EXPECT_EQ(h.redo_len(), 1u);

    // Begin twice, commit once: the group is closed and holds both entries.
    h.begin_group();
    h.record(std::make_unique<Tagged>(1, &dropped));
    h.begin_group();
    h.record(std::make_unique<Tagged>(2, &dropped));
    EXPECT_EQ(h.group_len(), 2u);
    h.commit_group();
    EXPECT_FALSE(h.group_open());
    ASSERT_EQ(h.undo_len(), 1u);
    EXPECT_EQ(h.redo_len(), 0u);

    // A later record goes straight to the stack; a second commit does nothing.
    h.record(std::make_unique<Tagged>(3, &dropped));
    h.commit_group();
    EXPECT_EQ(h.undo_len(), 2u);
    EXPECT_EQ(tag_of(h.pop_undo()), 3);
    auto compound = h.pop_undo();
    ASSERT_NE(dynamic_cast<CompoundEntry*>(compound.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CompoundEntry&>(*compound).size(), 2u);
}

TEST(History, ClearDropsStacksAndTheOpenGroup) {
    std::vector<int> dropped;
    History h(10);
    h.push_undo(std::make_unique<Tagged>(1, &dropped));
    h.push_redo(std::make_unique<Tagged>(2, &dropped));
    h.begin_group();
    h.record(std::make_unique<Tagged>(3, &dropped));
    h.clear();
    EXPECT_EQ(h.undo_len(), 0u);
    EXPECT_EQ(h.redo_len(), 0u);
    EXPECT_FALSE(h.group_open());
    EXPECT_EQ(dropped.size(), 3u);
    EXPECT_EQ(h.pop_undo(), nullptr);
    EXPECT_EQ(h.pop_redo(), nullptr);
    EXPECT_FALSE(h.take_group().has_value());
}
