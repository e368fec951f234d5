// Easing evaluation cost, next to a plain linear interpolation measured in the
// same run. Each benchmark reports ns per call; the "ratio" counter is the
// time per call divided by the reference lerp's.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include "tarvine/models/easing.hpp"

using tarvine::models::Easing;

namespace {

constexpr int kSamples = 1024;

std::array<float, kSamples> sample_points() {
    std::array<float, kSamples> t{};
    for (int i = 0; i < kSamples; ++i) {
        t[static_cast<std::size_t>(i)] = (static_cast<float>(i) + 0.5f) / kSamples;
    }
    return t;
}

// Reference: ns per plain lerp, measured once per process before the cases.
double reference_ns() {
    static const double ns = [] {
        const auto t = sample_points();
        const float a = 3.0f;
        const float b = 11.0f;
        constexpr int kRounds = 20000;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            for (float x : t) {
                float v = a + (b - a) * x;
                benchmark::DoNotOptimize(v);
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double, std::nano>(elapsed).count() / (kRounds * kSamples);
    }();
    return ns;
}

void report(benchmark::State& state, double calls) {
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["ns_per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lerp_ns"] = reference_ns();
    // seconds / (calls * lerp seconds) = time per call in units of one lerp.
    state.counters["ratio_to_lerp"] = benchmark::Counter(
        calls * reference_ns() * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Lerp(benchmark::State& state) {
    const auto t = sample_points();
    const float a = 3.0f;
    const float b = 11.0f;
    for (auto _ : state) {
        for (float x : t) {
            float v = a + (b - a) * x;
            benchmark::DoNotOptimize(v);
        }
    }
    report(state, static_cast<double>(state.iterations()) * kSamples);
}

void BM_Easing(benchmark::State& state, Easing e) {
    const auto t = sample_points();
    const float a = 3.0f;
    const float b = 11.0f;
    for (auto _ : state) {
        for (float x : t) {
            float v = a + (b - a) * e.apply(x);
            benchmark::DoNotOptimize(v);
        }
    }
    report(state, static_cast<double>(state.iterations()) * kSamples);
}

}  // namespace

BENCHMARK(BM_Lerp);
BENCHMARK_CAPTURE(BM_Easing, linear, Easing::linear());
BENCHMARK_CAPTURE(BM_Easing, ease_in, Easing::ease_in());
BENCHMARK_CAPTURE(BM_Easing, ease_out, Easing::ease_out());
BENCHMARK_CAPTURE(BM_Easing, ease_in_out, Easing::ease_in_out());
BENCHMARK_CAPTURE(BM_Easing, hold, Easing::hold());
BENCHMARK_CAPTURE(BM_Easing, bezier_snappy, *Easing::named("snappy"));
BENCHMARK_CAPTURE(BM_Easing, bezier_overshoot, *Easing::named("overshoot"));
BENCHMARK_CAPTURE(BM_Easing, bezier_css_ease, Easing::bezier(0.25f, 0.1f, 0.25f, 1.0f));

BENCHMARK_MAIN();
