#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "tarvine/decoder/peaks.hpp"

namespace peaks = tarvine::decoder::peaks;

namespace {

std::vector<float> iota_peaks(std::size_t d) {
    // Distinct, increasing values so a window's maximum names its last index.
    std::vector<float> raw(d);
    for (std::size_t i = 0; i < d; ++i) raw[i] = static_cast<float>(i + 1) / 1000.0F;
    return raw;
}

TEST(WaveformPeaks, BucketSizeFollowsTheRequestedResolution) {
    struct Case {
        double r;
        std::size_t k;
        double effective;
    };
    for (const Case c : {Case{100, 480, 100}, Case{44100, 1, 48000}, Case{200000, 1, 48000},
                         Case{7, 6857, 48000.0 / 6857}, Case{1e-300, std::numeric_limits<std::size_t>::max(), 0}}) {
        SCOPED_TRACE(c.r);
        const auto k = peaks::samples_per_bucket(c.r);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(*k, c.k);
        EXPECT_NEAR(peaks::limit_peaks({0.5F}, *k, 10).buckets_per_second, c.effective, 1e-9);
    }
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        const auto k = peaks::samples_per_bucket(bad);
        ASSERT_FALSE(k.has_value());
        EXPECT_EQ(k.error().message(), "unsupported: invalid waveform resolution");
    }
}

TEST(WaveformPeaks, RunsKeepTheirLargestMagnitudeClampedToOne) {
    std::vector<float> samples(1000, 0.0F);
    samples[10] = -0.25F;
    samples[479] = 0.5F;   // last sample of the first run
    samples[480] = 1.5F;   // first of the second
    samples[700] = -2.0F;
    samples[999] = std::nan("");
    peaks::PeakRuns runs(480);
    // Fed in uneven blocks, as a decoder delivers them.
    runs.push(std::span(samples).first(300));
    runs.push(std::span(samples).subspan(300, 181));
    runs.push(std::span(samples).subspan(481));
    EXPECT_EQ(std::move(runs).finish(), (std::vector<float>{0.5F, 1.0F, 1.0F}));

    peaks::PeakRuns silence(1024);
    silence.push(std::vector<float>(24000, 0.0F));
    EXPECT_EQ(std::move(silence).finish(), std::vector<float>(24, 0.0F));

    EXPECT_TRUE(std::move(peaks::PeakRuns(480)).finish().empty());
}

TEST(WaveformPeaks, PoolingWindowsOverlapAtTheirBordersAndRepeatWhenStretched) {
    // 24 raw peaks stretched to 40: output 0 is raw[0], output 1 spans raw[0..2).
    const auto stretched = peaks::pool_peaks(iota_peaks(24), 40);
    ASSERT_EQ(stretched.size(), 40U);
    EXPECT_FLOAT_EQ(stretched[0], 0.001F);
    EXPECT_FLOAT_EQ(stretched[1], 0.002F);
    EXPECT_FLOAT_EQ(stretched[39], 0.024F);

    // 100 raw to 40: output 0 covers raw[0..3), output 1 raw[2..5).
    auto raw = iota_peaks(100);
    const auto shrunk = peaks::pool_peaks(raw, 40);
    ASSERT_EQ(shrunk.size(), 40U);
    EXPECT_FLOAT_EQ(shrunk[0], raw[2]);
    EXPECT_FLOAT_EQ(shrunk[1], raw[4]);
    raw[2] = 0.0F;
    raw[4] = 0.0F;
    raw[5] = 0.9F;  // outside window 1, inside window 2
    const auto lowered = peaks::pool_peaks(raw, 40);
    EXPECT_FLOAT_EQ(lowered[0], raw[1]);
    EXPECT_FLOAT_EQ(lowered[1], raw[3]);

    EXPECT_EQ(peaks::pool_peaks({}, 3), std::vector<float>(3, 0.0F));
    EXPECT_TRUE(peaks::pool_peaks(raw, 0).empty());
}

TEST(WaveformPeaks, MoreRawPeaksThanAllowedArePooledAtTheDeliveredRate) {
    const auto limited = peaks::limit_peaks(iota_peaks(25), 480, 10);
    EXPECT_EQ(limited.peaks.size(), 10U);
    EXPECT_DOUBLE_EQ(limited.buckets_per_second, 40.0);
    EXPECT_FLOAT_EQ(limited.peaks.back(), 0.025F);

    const auto kept = peaks::limit_peaks(iota_peaks(10), 480, 10);
    EXPECT_EQ(kept.peaks, iota_peaks(10));
    EXPECT_DOUBLE_EQ(kept.buckets_per_second, 100.0);
}

}  // namespace
