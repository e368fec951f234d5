// Param sampling cost for 1, 10 and 1000 keyframes of every value type and
// easing, next to a plain linear interpolation measured in the same run, and
// the heap allocations made per sample (counted by a replaced global
// operator new; the goal is zero).
//
// Counters: ns_per_call, ratio_to_lerp (time per call in units of one plain
// lerp), allocs_per_sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "tarvine/models/param.hpp"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace tarvine::models;

constexpr int kSamples = 1024;
constexpr std::int64_t kTicksPerKey = 30;

// Sample times spread over the whole keyframe range (and a little past it),
// visited in a scrambled order so the branch predictor cannot learn them.
std::array<double, kSamples> sample_times(std::int64_t keys) {
    std::array<double, kSamples> t{};
    const double span = static_cast<double>(std::max<std::int64_t>(keys - 1, 1) * kTicksPerKey);
    std::uint32_t state = 12345;
    for (auto& x : t) {
        state = state * 1664525U + 1013904223U;
        x = -2.0 + (span + 4.0) * static_cast<double>(state >> 8) / static_cast<double>(1U << 24);
    }
    return t;
}

// ns per plain lerp, measured before the cases: the fastest of several short
// runs, so that a busy machine inflates it as little as possible.
double reference_ns() {
    static const double ns = [] {
        const auto t = sample_times(10);
        const float a = 3.0F;
        const float b = 11.0F;
        constexpr int kRounds = 2000;
        double best = 1e30;
        for (int run = 0; run < 25; ++run) {
            const auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < kRounds; ++r) {
                for (double x : t) {
                    float v = a + (b - a) * static_cast<float>(x * (1.0 / 300.0));
                    benchmark::DoNotOptimize(v);
                }
            }
            const auto elapsed = std::chrono::steady_clock::now() - start;
            best = std::min(best, std::chrono::duration<double, std::nano>(elapsed).count() /
                                      (kRounds * kSamples));
        }
        return best;
    }();
    return ns;
}

void report(benchmark::State& state, double calls, std::uint64_t allocations) {
    state.SetItemsProcessed(static_cast<std::int64_t>(calls));
    state.counters["ns_per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio_to_lerp"] = benchmark::Counter(
        calls * reference_ns() * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_sample"] = static_cast<double>(allocations) / calls;
}

void BM_PlainLerp(benchmark::State& state) {
    const auto t = sample_times(10);
    const float a = 3.0F;
    const float b = 11.0F;
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        for (double x : t) {
            float v = a + (b - a) * static_cast<float>(x * (1.0 / 300.0));
            benchmark::DoNotOptimize(v);
        }
    }
    report(state, static_cast<double>(state.iterations()) * kSamples,
           g_allocations.load() - before);
}

template <class T>
T value_for(int i);
template <>
float value_for<float>(int i) { return static_cast<float>(i % 7); }
template <>
Vec2 value_for<Vec2>(int i) { return {static_cast<float>(i % 5), static_cast<float>(i % 3)}; }
template <>
Scale2 value_for<Scale2>(int i) { return {1.0F + static_cast<float>(i % 4), 2.0F}; }
template <>
Rgba value_for<Rgba>(int i) {
    return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11), 200, 255};
}
template <>
CropRect value_for<CropRect>(int i) {
    const float f = static_cast<float>(i % 4) * 0.1F;
    return {f, f, 1.0F - f, 1.0F - f};
}

template <class T>
Param<T> make_param(std::int64_t keys, Easing easing, bool tangents) {
    std::vector<Keyframe<T>> k;
    for (std::int64_t i = 0; i < keys; ++i) {
        Keyframe<T> kf{i * kTicksPerKey, value_for<T>(static_cast<int>(i)), easing, std::nullopt};
        if (tangents) {
            kf.tangents = SpatialTangents{{0.5F, -0.25F}, {-0.5F, 0.25F}};
        }
        k.push_back(kf);
    }
    return Param<T>::keyframed(std::move(k));
}

template <class T>
void BM_Sample(benchmark::State& state, Easing easing, bool tangents) {
    const std::int64_t keys = state.range(0);
    const Param<T> p = make_param<T>(keys, easing, tangents);
    const auto t = sample_times(keys);
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state) {
        for (double x : t) {
            T v = p.value_at(x);
            benchmark::DoNotOptimize(v);
        }
    }
    report(state, static_cast<double>(state.iterations()) * kSamples,
           g_allocations.load() - before);
}

template <class T>
void register_type(const std::string& type, bool tangents = false) {
    const std::pair<const char*, Easing> easings[] = {
        {"linear", Easing::linear()},         {"ease_in", Easing::ease_in()},
        {"ease_out", Easing::ease_out()},     {"ease_in_out", Easing::ease_in_out()},
        {"hold", Easing::hold()},             {"bezier", Easing::bezier(0.34F, 1.56F, 0.64F, 1.0F)},
    };
    for (const auto& [name, easing] : easings) {
        benchmark::RegisterBenchmark(("Sample/" + type + "/" + name).c_str(),
                                     [easing, tangents](benchmark::State& s) {
                                         BM_Sample<T>(s, easing, tangents);
                                     })
            ->Arg(1)
            ->Arg(10)
            ->Arg(1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    reference_ns();
    benchmark::RegisterBenchmark("PlainLerp", BM_PlainLerp);
    register_type<float>("f32");
    register_type<Vec2>("vec2");
    register_type<Vec2>("vec2_curve", true);
    register_type<Scale2>("scale2");
    register_type<Rgba>("rgba");
    register_type<CropRect>("crop");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
