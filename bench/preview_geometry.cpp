// The preview canvas queries that run on every pointer move: a move gesture
// on a view of 1k clips (the clip is found by a linear search and one
// transform is evaluated) against a reference measured in the same run, a
// linear search of the same rows that only reads each clip id; and the
// motion path of a clip with 30 position keyframes. (Counters are in Google
// Benchmark's inverted rate form: "us_per_call=3.1u" is 3.1 microseconds,
// "ratio=1.4s" a plain 1.4.)
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/preview_geometry.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace models = tarvine::models;
namespace pg = tarvine::desktop::preview_geometry;

namespace {

// CPU time of this thread: Google Benchmark's rates divide by CPU time too,
// so the reference is measured the same way.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr int kTracks = 10;
constexpr int kPerTrack = 100;
constexpr pg::Viewport kViewport{960, 540, 1.5, 12, -8};

// 1k picture clips with keyframed transforms; the last clip of the last
// track is the one dragged, so the search walks every row.
const ui::ProjectViewData& view() {
    static const ui::ProjectViewData v = [] {
        ui::ProjectViewData out;
        out.frame_rate_num = 30;
        out.frame_rate_den = 1;
        out.canvas_width = 1920.0F;
        out.canvas_height = 1080.0F;
        for (int t = 0; t < kTracks; ++t) {
            ui::TrackRowData track;
            track.id = std::to_string(t + 1);
            for (int c = 0; c < kPerTrack; ++c) {
                ui::ClipRowData clip;
                clip.id = std::to_string(1000 + t * kPerTrack + c);
                clip.start_tick = c * 60;
                clip.duration_ticks = 60;
                clip.has_video = true;
                clip.natural_width = 1280;
                clip.natural_height = 720;
                clip.transform.position = models::Param<models::Vec2>::keyframed(
                    {{0, {0.0F, 0.0F}, {}, {}}, {30, {0.2F, -0.1F}, {}, {}}, {59, {0.1F, 0.1F}, {}, {}}});
                clip.transform.rotation = models::Param<float>::keyframed({{0, 0.0F, {}, {}}, {59, 45.0F, {}, {}}});
                track.clips.push_back(std::move(clip));
            }
            out.tracks.push_back(std::move(track));
        }
        return out;
    }();
    return v;
}

const std::string& dragged() { return view().tracks.back().clips.back().id; }

// Seconds per linear search of the rows that only compares clip ids, measured
// again right after each case so that both see the same machine load.
double reference_search_seconds() {
    const double s = [] {
        const ui::ProjectViewData& v = view();
        const std::string& id = dragged();
        constexpr int kRounds = 3000;
        const double t0 = cpu_seconds();
        for (int r = 0; r < kRounds; ++r) {
            const ui::ClipRowData* found = nullptr;
            for (const auto& track : v.tracks) {
                for (const auto& clip : track.clips) {
                    if (clip.id == id) found = &clip;
                }
            }
            benchmark::DoNotOptimize(found);
        }
        return (cpu_seconds() - t0) / kRounds;
    }();
    return s;
}

void report(benchmark::State& state, double reference_seconds) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_call"] =
        benchmark::Counter(n * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (reference_seconds > 0.0) {
        state.counters["ratio"] =
            benchmark::Counter(n * reference_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

void BM_ReferenceSearch(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    const std::string& id = dragged();
    for (auto _ : state) {
        const ui::ClipRowData* found = nullptr;
        for (const auto& track : v.tracks) {
            for (const auto& clip : track.clips) {
                if (clip.id == id) found = &clip;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    report(state, reference_search_seconds());
}

void BM_MoveGesture(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    const std::string& id = dragged();
    double x = 0.0;
    for (auto _ : state) {
        x += 0.75;
        auto p = pg::move_gesture(v, id, 5970, {100.0, 100.0}, {100.0 + x, 90.0}, kViewport, 6.0);
        benchmark::DoNotOptimize(p);
        if (x > 300.0) x = 0.0;
    }
    report(state, reference_search_seconds());
}

// 30 keyframes: 29 segments of 16 samples and the end point.
void BM_MotionPath30(benchmark::State& state) {
    ui::ProjectViewData v = view();
    std::vector<models::Keyframe<models::Vec2>> keys;
    for (int i = 0; i < 30; ++i) {
        models::Keyframe<models::Vec2> k{i * 2, {0.01F * static_cast<float>(i), (i % 2 == 0 ? 0.1F : -0.1F)}, {}, {}};
        if (i % 3 == 0) k.tangents = models::SpatialTangents{{0.05F, 0.02F}, {-0.05F, -0.02F}};
        keys.push_back(k);
    }
    v.tracks[0].clips[0].transform.position = models::Param<models::Vec2>::keyframed(keys);
    const std::string id = v.tracks[0].clips[0].id;
    for (auto _ : state) {
        auto path = pg::motion_path(v, id, kViewport, 10, 2, 12, {0.1, 0.05}, true);
        benchmark::DoNotOptimize(path);
    }
    report(state, 0.0);
}

}  // namespace

BENCHMARK(BM_ReferenceSearch);
BENCHMARK(BM_MoveGesture);
BENCHMARK(BM_MotionPath30);

BENCHMARK_MAIN();
