#include <gtest/gtest.h>

#include <memory>

#include "preview_worker/frame_cache.hpp"

using namespace tarvine::desktop::preview_worker;

namespace {

Frame frame(std::uint32_t w, std::uint32_t h) {
    return std::make_shared<const tarvine::core::RgbaImage>(tarvine::core::RgbaImage::make(w, h));
}

FrameKey key(std::int64_t tick) { return FrameKey{tick, 1, Bound{8192, 2048}}; }

}  // namespace

TEST(FrameCache, PastTheByteLimitTheLeastRecentlyUsedLeavesAndAFreshHitSurvives) {
    // 8192 x 2048 x 4 = 64 MiB: four fill the 256 MiB exactly.
    FrameCache cache;
    for (std::int64_t t = 0; t < 4; ++t) cache.insert(key(t), frame(8192, 2048));
    EXPECT_EQ(cache.counts(), (CacheCounts{4, 268'435'456}));

    ASSERT_NE(cache.get(key(0)), nullptr);  // 0 is now the most recent; 1 the least
    cache.insert(key(4), frame(8192, 2048));
    EXPECT_EQ(cache.counts(), (CacheCounts{4, 268'435'456}));
    EXPECT_TRUE(cache.contains(key(0)));
    EXPECT_FALSE(cache.contains(key(1)));
    EXPECT_TRUE(cache.contains(key(4)));

    // Replacing a key counts its bytes once.
    cache.insert(key(4), frame(16, 16));
    EXPECT_EQ(cache.counts(), (CacheCounts{4, 3 * 67'108'864ULL + 16 * 16 * 4}));
}

TEST(FrameCache, AFrameLargerThanTheLimitStaysAlone) {
    FrameCache cache(1000);
    cache.insert(key(0), frame(10, 10));
    cache.insert(key(1), frame(20, 20));  // 1600 bytes
    EXPECT_EQ(cache.counts(), (CacheCounts{1, 1600}));
    EXPECT_TRUE(cache.contains(key(1)));
}

TEST(FrameCache, KeysDifferByTickRevisionAndBound) {
    FrameCache cache;
    const FrameKey base{5, 2, Bound{64, 64}};
    cache.insert(base, frame(1, 1));
    for (const FrameKey& other : {FrameKey{6, 2, Bound{64, 64}}, FrameKey{5, 3, Bound{64, 64}},
                                  FrameKey{5, 2, Bound{64, 65}}, FrameKey{5, 2, Bound{65, 64}}}) {
        EXPECT_EQ(cache.get(other), nullptr);
    }
    EXPECT_NE(cache.get(base), nullptr);
}

TEST(FrameCache, TakeAllEmptiesAndReportsWhatItHeld) {
    FrameCache cache;
    EXPECT_EQ(cache.take_all(), (CacheCounts{0, 0}));
    cache.insert(key(0), frame(2, 3));
    cache.insert(key(1), frame(1, 1));
    EXPECT_EQ(cache.take_all(), (CacheCounts{2, 28}));
    EXPECT_EQ(cache.counts(), (CacheCounts{0, 0}));
    EXPECT_EQ(cache.get(key(0)), nullptr);
}
