#include "audio/mixer.hpp"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "audio/position.hpp"
#include "audio/tests/support.hpp"

namespace tarvine::desktop::audio {
namespace {

using namespace std::chrono_literals;
using testing::FakeMixSource;
using testing::LogCapture;
using testing::Rig;
using testing::Received;
using testing::eventually;
using testing::project_at;

TEST(MixerLoop, PlayStartsAtTheFramesSampleAndBlocksFollowOneAnother) {
    struct Case {
        core::Rational rate;
        std::int64_t frame;
        float first_sample;
    };
    const Case cases[] = {
        {{30, 1}, 30, 48000.0f},
        {{30000, 1001}, 30, 48048.0f},
        {{24, 1}, 0, 0.0f},
        // Degenerate rates play from the start.
        {{0, 1}, 30, 0.0f},
        {{30, 0}, 30, 0.0f},
        {{-30, 1}, 30, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate.debug_string());
        Rig rig;
        rig.send(SetProject{project_at(c.rate)});
        rig.send(Play{c.frame, 7});
        rig.start();
        auto first = rig.next();
        auto second = rig.next();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->first_left(), c.first_sample);
        EXPECT_EQ(first->sequence, 7u);
        EXPECT_EQ(second->first_left(), c.first_sample + 1024.0f);
        EXPECT_EQ(second->sequence, 7u);
    }
}

TEST(MixerLoop, PlayFollowedAtOnceByStopSendsNothing) {
    Rig rig;
    rig.send(SetProject{project_at({30, 1})});
    rig.send(Play{30, 1});
    rig.send(Stop{});
    rig.start();
    EXPECT_FALSE(rig.next(100ms));
    EXPECT_EQ(rig.fake->decodes.load(), 0);
}

TEST(MixerLoop, ScrubSendsFourBlocksAndStopsByItself) {
    Rig rig;
    rig.send(SetProject{project_at({30, 1})});
    rig.send(Scrub{10, 3});
    rig.start();
    for (int i = 0; i < kScrubBlocks; ++i) {
        auto block = rig.next();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->first_left(), 16000.0f + 1024.0f * static_cast<float>(i));
        EXPECT_EQ(block->sequence, 3u);
    }
    EXPECT_FALSE(rig.next(100ms));
}

TEST(MixerLoop, NewFrameRateDuringPlaybackKeepsTheCurrentFrame) {
    // At 24/1 sample 96000 is frame 48, which at 30/1 starts at 76800.
    Rig rig;
    rig.send(SetProject{project_at({24, 1})});
    rig.send(Play{48, 1});
    rig.send(SetProject{project_at({30, 1})});
    rig.start();
    auto block = rig.next();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->first_left(), 76800.0f);

    // While stopped a new rate leaves the position alone: the next play sets it.
    Rig idle;
    idle.send(SetProject{project_at({24, 1})});
    idle.send(SetProject{project_at({30, 1})});
    idle.send(Play{48, 2});
    idle.start();
    block = idle.next();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->first_left(), 76800.0f);
}

TEST(MixerLoop, MixFailureMutesUntilTheNextPlay) {
    LogCapture log;
    Rig rig;
    rig.fake->fail_at = 48000 + 1024;
    rig.send(SetProject{project_at({30, 1})});
    rig.send(Play{30, 1});
    rig.start();

    auto first = rig.next();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->silent());
    for (int i = 0; i < 8; ++i) {
        auto block = rig.next();
        ASSERT_TRUE(block);
        EXPECT_TRUE(block->silent()) << "block " << i;
        EXPECT_EQ(block->sequence, 1u);
    }
    EXPECT_THAT(log.lines(), ::testing::ElementsAre(
                                 "audio mix failed, muting until the next edit/seek: decode audio source: broken"));

    // Stop builds nothing, so the mix stays gone; the next play rebuilds it.
    const int builds = rig.fake->builds.load();
    rig.send(Stop{});
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rig.fake->builds.load(), builds);
    rig.send(Play{0, 2});
    auto after = rig.next_of(2);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->silent());
    EXPECT_EQ(after->first_left(), 0.0f);
}

TEST(MixerLoop, FullChannelIsNotMixedInto) {
    Rig rig;
    rig.send(SetProject{project_at({30, 1})});
    rig.send(Play{0, 1});
    rig.start();
    const int ahead = static_cast<int>(kBlockChannelCapacity);
    ASSERT_TRUE(eventually([&] { return rig.fake->decodes.load() >= ahead; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(rig.fake->decodes.load(), ahead);

    ASSERT_TRUE(rig.next());
    EXPECT_TRUE(eventually([&] { return rig.fake->decodes.load() == ahead + 1; }));
}

TEST(MixerLoop, ClosingEitherChannelEndsTheThread) {
    {
        // Command senders all gone, while playing.
        Rig rig;
        rig.send(SetProject{project_at({30, 1})});
        rig.send(Play{0, 1});
        rig.start();
        ASSERT_TRUE(rig.next());
        rig.commands.reset();
        EXPECT_TRUE(eventually([&] { return rig.blocks->closed(); }));
    }
    {
        // Output gone, while idle.
        Rig rig;
        rig.start();
        char name[16] = {};
        ASSERT_TRUE(eventually([&] {
            pthread_getname_np(rig.thread.native_handle(), name, sizeof name);
            return std::string_view(name) == "tarvine-audio-m";
        }));
        rig.blocks.reset();
        EXPECT_TRUE(eventually([&] { return !rig.commands->receiver_alive(); }));
    }
}

TEST(Position, ConversionsTruncateAndClamp) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t frame;
        core::Rational rate;
        std::int64_t sample;
    };
    const Case to_sample[] = {
        {1, {30000, 1001}, 1601},  // 1601.6 truncated
        {-30, {30, 1}, -48000},
        {kMax, {1, 1}, kMax},
        {kMin, {1, 1}, kMin},
        {kMax, {30, 0}, 0},
    };
    for (const auto& c : to_sample) {
        EXPECT_EQ(frame_to_sample(c.frame, c.rate), c.sample) << c.frame << " " << c.rate.debug_string();
    }
    EXPECT_EQ(sample_to_frame(96000, {24, 1}), 48);
    EXPECT_EQ(sample_to_frame(1601, {30000, 1001}), 0);  // frame 1 starts at 1601.6
    EXPECT_EQ(sample_to_frame(1602, {30000, 1001}), 1);
    EXPECT_EQ(sample_to_frame(kMax, {2147483647, 1}), kMax);
    EXPECT_EQ(sample_to_frame(96000, {0, 1}), 0);
}

}  // namespace
}  // namespace tarvine::desktop::audio
