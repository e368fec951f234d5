#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

#include "tarvine/models/ids.hpp"
#include "tarvine/models/model_error.hpp"

using namespace tarvine::models;

// Each test runs in its own process, so the counters start at 1 here.
TEST(Ids, FirstIdIsOneAndCountersAreIndependent) {
    EXPECT_EQ(ClipId::next().value(), ClipId{1});
    EXPECT_EQ(ClipId::next().value(), ClipId{2});
    EXPECT_EQ(TrackId::next().value(), TrackId{1});
}

TEST(Ids, ObserveRaisesButNeverLowers) {
    ClipId::observe(ClipId{40});
    EXPECT_EQ(ClipId::next().value(), ClipId{41});
    ClipId::observe(ClipId{3});
    EXPECT_EQ(ClipId::next().value(), ClipId{42});
}

TEST(Ids, CounterAtMaximumRefusesInsteadOfWrapping) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    MediaId::observe(MediaId{max - 1});
    EXPECT_EQ(MediaId::peek_counter(), max);
    MediaId::observe(MediaId{max});
    EXPECT_EQ(MediaId::peek_counter(), max);

    auto refused = MediaId::next();
    ASSERT_FALSE(refused);
    EXPECT_EQ(ModelError(refused.error()).message(),
              "no more MediaId values can be made in this session");
    EXPECT_EQ(MediaId::peek_counter(), max);
}

TEST(Ids, ConcurrentDrawsAreUnique) {
    std::vector<std::vector<std::uint64_t>> drawn(4);
    {
        std::vector<std::jthread> threads;
        for (auto& out : drawn) {
            threads.emplace_back([&out] {
                for (int i = 0; i < 1000; ++i) {
                    out.push_back(MarkerId::next().value().value);
                    MarkerId::observe(MarkerId{static_cast<std::uint64_t>(i)});
                }
            });
        }
    }
    std::vector<std::uint64_t> all;
    for (const auto& v : drawn) {
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.front(), 1u);
}

TEST(Ids, DisplayAndDebugForms) {
    EXPECT_EQ(TrackId{7}.to_string(), "TrackId#7");
    EXPECT_EQ(ClipId{42}.to_string(), "ClipId#42");
    EXPECT_EQ(MediaId{4}.debug_string(), "MediaId(4)");
    EXPECT_EQ(MarkerId{0}.to_string(), "MarkerId#0");
    EXPECT_EQ(ClipId{18446744073709551615u}.debug_string(), "ClipId(18446744073709551615)");
}
