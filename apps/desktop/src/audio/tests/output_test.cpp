#include "audio/output.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarvine::desktop::audio {
namespace {

// The output's callback state fed by the test in place of the mixer. Block
// samples: left = base + frame, right = left + 0.5.
class Feed {
public:
    Feed() {
        auto [sender, receiver] = make_block_channel();
        sender_.emplace(std::move(sender));
        state.emplace(std::move(receiver), shared);
    }

    void push(std::uint64_t sequence, float base) {
        AudioBlock* block = sender_->acquire();
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < kBlockFrames; ++i) {
            block->samples[2 * i] = base + static_cast<float>(i);
            block->samples[2 * i + 1] = base + static_cast<float>(i) + 0.5f;
        }
        block->sequence = sequence;
        ASSERT_TRUE(sender_->send(block));
    }

    void play(std::uint64_t generation) {
        shared->generation = generation;
        shared->playing = true;
    }

    std::vector<float> fill(std::size_t frames, int channels = 2) {
        std::vector<float> out(frames * static_cast<std::size_t>(std::max(channels, 1)), -1.0f);
        fill_output(*state, out, channels);
        return out;
    }

    std::shared_ptr<AudioShared> shared = std::make_shared<AudioShared>();
    std::optional<OutputState> state;

private:
    std::optional<BlockSender> sender_;
};

TEST(FillOutput, DeviceChannelLayouts) {
    struct Case {
        int channels;
        // Expected sample of output frame f, channel c.
        float (*expected)(std::size_t f, std::size_t c);
    };
    const Case cases[] = {
        {1, [](std::size_t f, std::size_t) { return static_cast<float>(f) + 0.25f; }},
        {2, [](std::size_t f, std::size_t c) { return static_cast<float>(f) + (c == 1 ? 0.5f : 0.0f); }},
        {6,
         [](std::size_t f, std::size_t c) {
             return c >= 2 ? 0.0f : static_cast<float>(f) + (c == 1 ? 0.5f : 0.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        Feed feed;
        feed.play(1);
        feed.push(1, 0.0f);
        const auto out = feed.fill(100, c.channels);
        const auto ch = static_cast<std::size_t>(c.channels);
        for (std::size_t f = 0; f < 100; ++f) {
            for (std::size_t k = 0; k < ch; ++k) ASSERT_EQ(out[f * ch + k], c.expected(f, k)) << f << "/" << k;
        }
        EXPECT_EQ(feed.shared->frames_played.load(), 100u);
    }

    // No channels: nothing written, the frames still consumed.
    Feed feed;
    feed.play(1);
    feed.push(1, 0.0f);
    feed.fill(100, 0);
    EXPECT_EQ(feed.fill(1)[0], 100.0f);
}

TEST(FillOutput, PlaysAcrossBlocksThenCountsOneUnderrun) {
    Feed feed;
    feed.play(1);
    feed.push(1, 0.0f);
    feed.push(1, 1024.0f);
    feed.fill(1000);
    auto out = feed.fill(1000);
    EXPECT_EQ(out[0], 1000.0f);
    EXPECT_EQ(out[2 * 24], 1024.0f);
    EXPECT_EQ(out[2 * 999], 1999.0f);
    EXPECT_EQ(feed.shared->underruns.load(), 0u);

    out = feed.fill(100);
    EXPECT_EQ(out[2 * 47], 2047.0f);
    EXPECT_EQ(out[2 * 48], 0.0f);  // the rest of the call is silence
    EXPECT_EQ(out[2 * 99 + 1], 0.0f);
    EXPECT_EQ(feed.shared->frames_played.load(), 2048u);
    EXPECT_EQ(feed.shared->underruns.load(), 1u);
}

TEST(FillOutput, StaleBlocksAreSkippedUnheard) {
    Feed feed;
    feed.push(1, 5000.0f);
    feed.push(1, 6000.0f);
    feed.push(2, 100.0f);
    feed.play(2);
    EXPECT_EQ(feed.fill(10)[0], 100.0f);

    // A new play makes the held block stale too.
    feed.push(3, 7000.0f);
    feed.play(3);
    EXPECT_EQ(feed.fill(10)[0], 7000.0f);
}

TEST(FillOutput, IdleIsSilentDropsTheHeldBlockAndKeepsTheQueued) {
    Feed feed;
    feed.play(1);
    feed.push(1, 0.0f);
    feed.push(1, 5000.0f);
    feed.fill(10);

    feed.shared->playing = false;
    const auto silent = feed.fill(10);
    EXPECT_EQ(silent, std::vector<float>(20, 0.0f));
    EXPECT_EQ(feed.shared->frames_played.load(), 10u);
    EXPECT_EQ(feed.shared->underruns.load(), 0u);

    feed.shared->playing = true;
    EXPECT_EQ(feed.fill(10)[0], 5000.0f);
}

TEST(FillOutput, ScrubIsHeardButNotCounted) {
    Feed feed;
    feed.shared->generation = 4;
    feed.shared->scrubbing = true;
    feed.push(4, 300.0f);
    EXPECT_EQ(feed.fill(10)[0], 300.0f);
    feed.fill(2000);  // runs out
    EXPECT_EQ(feed.shared->frames_played.load(), 0u);
    EXPECT_EQ(feed.shared->underruns.load(), 0u);
}

TEST(FillOutput, BufferShorterThanOneFrameConsumesNothing) {
    Feed feed;
    feed.play(1);
    feed.push(1, 0.0f);
    std::vector<float> out(1, -1.0f);
    fill_output(*feed.state, out, 2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(feed.shared->frames_played.load(), 0u);
    EXPECT_EQ(feed.shared->underruns.load(), 0u);
    EXPECT_EQ(feed.fill(1)[0], 0.0f);
    EXPECT_EQ(feed.fill(1)[0], 1.0f);
}

}  // namespace
}  // namespace tarvine::desktop::audio
