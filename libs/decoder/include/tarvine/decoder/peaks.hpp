#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "tarvine/core/errors.hpp"

// The arithmetic of waveform peaks: samples of one 48 kHz channel reduced to
// runs' largest magnitudes, and those runs pooled to a wanted count.
namespace tarvine::decoder::peaks {

// Peaks are computed from one channel at this rate.
inline constexpr double kPeakSampleRate = 48000.0;

struct WaveformPeaks {
    std::vector<float> peaks;
    double buckets_per_second = 0.0;
};

// One peak per k samples (the last run may be shorter): the largest |s| of
// the run, with anything above 1 and NaN counted as 1.
class PeakRuns {
public:
    explicit PeakRuns(std::size_t samples_per_peak);

    void push(std::span<const float> samples);
    // Appends the partial run, if any, and hands the peaks over.
    [[nodiscard]] std::vector<float> finish() &&;

private:
    std::size_t k_;
    std::size_t count_ = 0;
    float peak_ = 0.0F;
    std::vector<float> peaks_;
};

// Exactly n peaks, each the largest raw peak of its window. Windows run from
// floor(i * d / n) to ceil((i + 1) * d / n), so neighbours may share a border
// peak and raw peaks repeat when n > d.
[[nodiscard]] std::vector<float> pool_peaks(std::span<const float> raw, std::size_t n);

// Samples per bucket for r buckets per second: 48000 / r to the nearest
// integer, at least 1. "invalid waveform resolution" for r <= 0 or NaN.
[[nodiscard]] std::expected<std::size_t, core::MediaError> samples_per_bucket(double r);

// Raw peaks of k samples each, pooled to at most m with the resolution that
// pooling actually delivers.
[[nodiscard]] WaveformPeaks limit_peaks(std::vector<float> raw, std::size_t k, std::size_t m);

}  // namespace tarvine::decoder::peaks
