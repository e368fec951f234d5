// Resolving one frame of a large timeline: 50 video tracks of 500 clips,
// every clip with a keyframed transform and two effects. The reference is a
// loop that reads every clip's start and duration through the same track
// maps, measured in the same run; "ratio" is resolve time over reference
// time (Google Benchmark prints it in inverted-rate form: "ratio=1.4s" is a
// plain 1.4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "tarvine/models/project.hpp"
#include "tarvine/render/resolve.hpp"

using namespace tarvine;
using namespace tarvine::models;

namespace {

constexpr core::Rational kRate{30, 1};
constexpr std::int64_t kClipLength = 12;
constexpr int kTracks = 50;
constexpr int kPerTrack = 500;

Project build() {
    Project p = *Project::make("bench", kRate);
    const MediaId media = *MediaId::next();
    p.add_media(MediaSource{media, "/bench.mp4", 1920, 1080, kRate, {1'000'000, kRate}, true, false});
    for (int t = 0; t < kTracks; ++t) {
        const TrackId id = *TrackId::next();
        (void)p.timeline.push_track(Track::make(id, TrackKind::Video, "video"));
        for (int c = 0; c < kPerTrack; ++c) {
            const core::TimeRange range{{c * kClipLength, kRate}, {kClipLength, kRate}};
            Clip clip = Clip::make(*ClipId::next(), clip_source::Media{media, range}, range);
            clip.transform.position = Param<Vec2>::keyframed(
                {{0, {-0.2F, 0.0F}, Easing::ease_in_out(), std::nullopt}, {kClipLength - 1, {0.2F, 0.1F}, {}, std::nullopt}});
            clip.transform.scale = Param<Scale2>::keyframed(
                {{0, {1.0F, 1.0F}, {}, std::nullopt}, {kClipLength - 1, {1.5F, 1.5F}, {}, std::nullopt}});
            clip.transform.rotation = Param<float>::keyframed(
                {{0, 0.0F, {}, std::nullopt}, {kClipLength - 1, 30.0F, {}, std::nullopt}});
            clip.effects.push_back(EffectInstance{"gaussian_blur", {{"radius", Param<float>(8.0F)}}, {}, {}});
            clip.effects.push_back(EffectInstance{"color_overlay", {}, {}, {}});
            (void)p.timeline.insert_clip(id, std::move(clip));
        }
    }
    return p;
}

const Project& project() {
    static const Project p = build();
    return p;
}

std::int64_t time_at(std::int64_t step) { return (step * 7919) % (kPerTrack * kClipLength); }

// Reads every clip's start and duration once.
std::int64_t read_every_clip(const Project& p, std::int64_t t) {
    std::int64_t hits = 0;
    for (const TrackId id : p.timeline.order) {
        for (const auto& [cid, clip] : p.timeline.track(id)->clips) {
            const std::int64_t s = clip.timeline.start.value;
            hits += static_cast<std::int64_t>(s <= t && t < s + clip.timeline.duration.value);
        }
    }
    return hits;
}

double reference_ns() {
    static const double ns = [] {
        const Project& p = project();
        constexpr int kRounds = 300;
        std::int64_t hits = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            hits += read_every_clip(p, time_at(r));
            benchmark::DoNotOptimize(hits);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double, std::nano>(elapsed).count() / kRounds;
    }();
    return ns;
}

void BM_ReadEveryClip(benchmark::State& state) {
    const Project& p = project();
    std::int64_t step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_every_clip(p, time_at(step++)));
    }
}

void BM_ResolveFrame(benchmark::State& state) {
    const Project& p = project();
    const double ref = reference_ns();
    const engine::LiveOverrides none;
    std::int64_t step = 0;
    for (auto _ : state) {
        auto frame = render::resolve::resolve_frame(p, {time_at(step++), kRate}, none);
        benchmark::DoNotOptimize(frame);
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["reference_us"] = ref * 1e-3;
    state.counters["ratio"] =
        benchmark::Counter(calls * ref * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ReadEveryClip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
