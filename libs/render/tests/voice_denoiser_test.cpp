#include "tarvine/render/voice_denoiser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fake_source.hpp"

namespace {

using tarvine::render::kDenoiseBlock;
using tarvine::render::make_speex_suppressor;
using tarvine::render::VoiceDenoiser;
using tarvine::render::testing::FakeSource;
using tarvine::render::testing::SourceLog;

auto speex_without_denoising = [] { return make_speex_suppressor(false); };

TEST(VoiceDenoiser, PullsTwoBlocksBeforeTheFirstFramesAndQueuesTheRest) {
    auto log = std::make_shared<SourceLog>();
    VoiceDenoiser d(std::make_unique<FakeSource>([](std::int64_t, std::size_t) { return 0.0F; }, 48000, log),
                    2, speex_without_denoising);
    std::vector<float> out(2 * 100);
    ASSERT_EQ(d.read(out), 100U);
    EXPECT_EQ(log->read_sizes, (std::vector<std::size_t>{480, 480}));
    // 380 queued frames answer the next read without touching the source.
    std::vector<float> rest(2 * 380);
    ASSERT_EQ(d.read(rest), 380U);
    EXPECT_EQ(log->reads, 2);
    EXPECT_EQ(d.position(), 960);

    // A seek starts again: the inner position shows through, and the next
    // read again discards one block.
    ASSERT_TRUE(d.seek(4800).has_value());
    EXPECT_EQ(d.position(), 4800);
    ASSERT_EQ(d.read(out), 100U);
    EXPECT_EQ(log->reads, 4);
    EXPECT_EQ(d.position(), 4800 + 960);

    std::vector<float> too_small(1);
    EXPECT_EQ(d.read(too_small), 0U);
}

TEST(VoiceDenoiser, AnImpulseKeepsItsFrameAndIdenticalChannelsStayIdentical) {
    // Loud enough to be clamped to the 16-bit range on the way in.
    auto impulse = [](std::int64_t i, std::size_t) { return i == 1000 ? 2.0F : 0.0F; };
    VoiceDenoiser d(std::make_unique<FakeSource>(impulse, 48000), 2, speex_without_denoising);
    std::vector<float> out(2 * 4800);
    ASSERT_EQ(d.read(out), 4800U);
    std::size_t peak = 0;
    for (std::size_t k = 0; k < 4800; ++k) {
        if (std::abs(out[2 * k]) > std::abs(out[2 * peak])) peak = k;
        ASSERT_EQ(out[2 * k], out[2 * k + 1]) << k;
    }
    EXPECT_EQ(peak, 1000U);
    EXPECT_NEAR(out[2 * peak], 32767.0F / 32768.0F, 1e-3F);
}

TEST(VoiceDenoiser, WhiteNoiseDropsBySixDecibelsWithinASecond) {
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0F, 0.05F);
    std::vector<float> samples(3 * 48000);
    for (auto& s : samples) s = noise(rng);
    auto value = [&](std::int64_t i, std::size_t) { return samples[static_cast<std::size_t>(i)]; };
    VoiceDenoiser d(std::make_unique<FakeSource>(value, 3 * 48000), 2);
    std::vector<float> out(2 * 2 * 48000);
    ASSERT_EQ(d.read(out), 2U * 48000);
    double in_energy = 0.0;
    double out_energy = 0.0;
    for (std::size_t k = 48000; k < 2 * 48000; ++k) {
        in_energy += static_cast<double>(samples[k]) * samples[k];
        out_energy += static_cast<double>(out[2 * k]) * out[2 * k];
    }
    const double drop_db = 10.0 * std::log10(in_energy / std::max(out_energy, 1e-12));
    EXPECT_GE(drop_db, 6.0);
}

}  // namespace
