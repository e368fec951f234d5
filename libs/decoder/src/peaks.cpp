#include "tarvine/decoder/peaks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvine::decoder::peaks {

PeakRuns::PeakRuns(std::size_t samples_per_peak) : k_(std::max<std::size_t>(samples_per_peak, 1)) {}

void PeakRuns::push(std::span<const float> samples) {
    for (const float s : samples) {
        const float magnitude = std::isnan(s) ? 1.0F : std::min(std::fabs(s), 1.0F);
        peak_ = std::max(peak_, magnitude);
        if (++count_ == k_) {
            peaks_.push_back(peak_);
            peak_ = 0.0F;
            count_ = 0;
        }
    }
}

std::vector<float> PeakRuns::finish() && {
    if (count_ > 0) peaks_.push_back(peak_);
    count_ = 0;
    peak_ = 0.0F;
    return std::move(peaks_);
}

std::vector<float> pool_peaks(std::span<const float> raw, std::size_t n) {
    // i * d can pass 2^64 for long files at fine resolutions.
    __extension__ using Wide = unsigned __int128;
    const Wide d = raw.size();
    std::vector<float> out(n, 0.0F);
    for (std::size_t i = 0; i < n; ++i) {
        const auto start = static_cast<std::size_t>(Wide{i} * d / n);
        const Wide end_num = Wide{i + 1} * d;
        auto end = static_cast<std::size_t>((end_num + n - 1) / n);
        end = std::min(std::max(end, start + 1), raw.size());
        float peak = 0.0F;
        for (std::size_t j = start; j < end; ++j) peak = std::max(peak, raw[j]);
        out[i] = peak;
    }
    return out;
}

std::expected<std::size_t, core::MediaError> samples_per_bucket(double r) {
    if (!(r > 0.0)) {
        return std::unexpected(
            core::MediaError{core::MediaError::Kind::Unsupported, "invalid waveform resolution"});
    }
    const double exact = kPeakSampleRate / r;
    constexpr auto kMax = std::numeric_limits<std::size_t>::max();
    // 2^64 as a double: anything at or above it saturates.
    if (exact >= 18446744073709551616.0) return kMax;
    return std::max<std::size_t>(static_cast<std::size_t>(std::round(exact)), 1);
}

WaveformPeaks limit_peaks(std::vector<float> raw, std::size_t k, std::size_t m) {
    const double effective = kPeakSampleRate / static_cast<double>(std::max<std::size_t>(k, 1));
    if (raw.size() > m) {
        const double rate = effective * static_cast<double>(m) / static_cast<double>(raw.size());
        return WaveformPeaks{pool_peaks(raw, m), rate};
    }
    return WaveformPeaks{std::move(raw), effective};
}

}  // namespace tarvine::decoder::peaks
