#include "engine_session/layout_check.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace tarvine::desktop::engine_session {
namespace {

const std::string kEllipsis = "\u2026";

TEST(BoundedDetail, CutsAt240CharactersNotBytes) {
    const std::string e_acute = "\xC3\xA9";
    std::string two_forty_wide;
    for (int i = 0; i < 240; ++i) two_forty_wide += e_acute;
    struct Case {
        std::string detail;
        std::string shown;
    };
    const Case cases[] = {
        {std::string(240, 'a'), std::string(240, 'a')},
        {std::string(241, 'a'), std::string(240, 'a') + kEllipsis},
        {std::string(300, 'b'), std::string(240, 'b') + kEllipsis},
        {two_forty_wide, two_forty_wide},
        {two_forty_wide + "x", two_forty_wide + kEllipsis},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bounded_detail("ctx", c.detail), "ctx: " + c.shown) << c.detail.size();
    }
}

class LayoutCheck : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("tarvine-layout-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};

TEST_F(LayoutCheck, ASoundLayoutPassesWhenTheDownloadRootMatches) {
    auto layout = storage::StorageLayout::create(root_ / "store");
    ASSERT_TRUE(layout);
    const storage::StorageLayoutSnapshot snapshot{*layout, 0};
    const auto download = *layout->cache_dir(storage::CacheId::Download);
    EXPECT_TRUE(check_cache_layout(snapshot, download));
    auto moved = check_cache_layout(snapshot, root_ / "elsewhere");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "download cache root does not match the active storage layout");
}

TEST_F(LayoutCheck, AFilesystemRefusalNamesTheCheckAndKeepsTheReason) {
    // A regular file where the download folder must be.
    const std::filesystem::path blocker = root_ / "blocker";
    std::ofstream(blocker) << "x";
    auto layout = storage::StorageLayout::create(root_ / "store");
    ASSERT_TRUE(layout);
    ASSERT_TRUE(layout->set_override(storage::CacheId::Download, blocker));
    const auto full = layout->resolve_disk_caches();
    ASSERT_FALSE(full);
    auto checked = check_cache_layout(storage::StorageLayoutSnapshot{*layout, 0}, blocker);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "cache layout failed filesystem validation: " + full.error().message());
}

}  // namespace
}  // namespace tarvine::desktop::engine_session
