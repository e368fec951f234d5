// Built without Qt on purpose: the rows must stay includable by worker code
// that does not link the toolkit.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui_contract/project_view_data.hpp"

namespace ui = tarvine::desktop::ui_contract;

TEST(ProjectViewData, SixtyFourBitValuesSaturateIntoTheRows) {
    struct Case {
        std::int64_t in;
        std::int32_t out;
    };
    const Case cases[] = {
        {0, 0},
        {-1, -1},
        {2147483647, 2147483647},
        {2147483648, 2147483647},
        {5'000'000'000, 2147483647},
        {-2147483648, -2147483648},
        {-2147483649, -2147483648},
        {INT64_MIN, -2147483648},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::saturate_i32(c.in), c.out) << c.in;
}

TEST(ProjectViewData, DefaultRecordIsEmpty) {
    const ui::ProjectViewData view;
    EXPECT_TRUE(view.tracks.empty());
    EXPECT_TRUE(view.media.empty());
    EXPECT_EQ(view.frame_rate_num, 0);
    EXPECT_EQ(view.frame_rate_den, 0);
    EXPECT_FALSE(view.placeholder);
}
