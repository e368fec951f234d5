// The timeline queries that run on every pointer move of a drag (move,
// linked trim, drop, snap position, group move), the selection queries and
// the ruler ticks. The view has 10k clips over 50 tracks, 500 markers and 20
// beats per clip. "ratio" divides the time per call by that of a reference
// measured in the same run: for the drag and selection queries a loop that
// only reads every clip's start and end from the same rows, for the ruler
// fmt-formatting 2048 integers. (Counters are in Google Benchmark's inverted
// rate form: "us_per_call=52u" is 52 microseconds, "ratio=2.1s" a plain 2.1.)
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ruler/ruler.hpp"
#include "selection/selection.hpp"
#include "snap/snap.hpp"

namespace ui = tarvine::desktop::ui_contract;
namespace snap = tarvine::desktop::snap;
namespace sel = tarvine::desktop::selection;
namespace ruler = tarvine::desktop::ruler;

namespace {

// CPU time of this thread: Google Benchmark's rates divide by CPU time too,
// so the reference is measured the same way.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr int kTracks = 50;
constexpr int kPerTrack = 200;
constexpr int kLength = 40;
constexpr int kGap = 10;
constexpr int kPlayhead = 4321;

std::string track_id(int t) { return "t" + std::to_string(t); }
std::string clip_id(int t, int c) { return std::to_string(t * kPerTrack + c + 1); }

// Even tracks are video, odd tracks audio; clip c of track 2k is linked to
// clip c of track 2k + 1. Track 0 is the main track.
const ui::ProjectViewData& view() {
    static const ui::ProjectViewData v = [] {
        ui::ProjectViewData out;
        out.frame_rate_num = 30;
        out.frame_rate_den = 1;
        for (int t = 0; t < kTracks; ++t) {
            ui::TrackRowData track;
            track.id = track_id(t);
            track.kind = t % 2;
            track.main = t == 0;
            for (int c = 0; c < kPerTrack; ++c) {
                ui::ClipRowData clip;
                clip.id = clip_id(t, c);
                clip.link_group = std::to_string(t / 2 * kPerTrack + c + 1);
                clip.start_tick = c * (kLength + kGap) + t;
                clip.duration_ticks = kLength;
                clip.head_room = 100;
                clip.tail_room = 100;
                for (int b = 0; b < 20; ++b) clip.beat_ticks.push_back(clip.start_tick + 2 * b);
                track.clips.push_back(std::move(clip));
            }
            out.tracks.push_back(std::move(track));
        }
        for (int m = 0; m < 500; ++m) {
            ui::MarkerRowData marker;
            marker.id = std::to_string(m + 1);
            marker.tick = m * 20 + 7;
            out.markers.push_back(std::move(marker));
        }
        return out;
    }();
    return v;
}

// Seconds per pass of a loop that reads every clip's start and end, measured
// again right after each case so that both see the same machine load.
double reference_scan_seconds() {
    const double s = [] {
        const ui::ProjectViewData& v = view();
        constexpr int kRounds = 300;
        const double t0 = cpu_seconds();
        for (int r = 0; r < kRounds; ++r) {
            std::int64_t acc = 0;
            for (const auto& track : v.tracks) {
                for (const auto& clip : track.clips) {
                    acc += clip.start_tick;
                    acc ^= static_cast<std::int64_t>(clip.start_tick) + clip.duration_ticks;
                }
            }
            benchmark::DoNotOptimize(acc);
        }
        return (cpu_seconds() - t0) / kRounds;
    }();
    return s;
}

double reference_fmt_seconds() {
    const double s = [] {
        constexpr int kRounds = 300;
        std::string buf;
        buf.reserve(32);
        const double t0 = cpu_seconds();
        for (int r = 0; r < kRounds; ++r) {
            for (int i = 0; i < 2048; ++i) {
                buf.clear();
                fmt::format_to(std::back_inserter(buf), "{}", i * 30 + r);
                benchmark::DoNotOptimize(buf.data());
            }
        }
        return (cpu_seconds() - t0) / kRounds;
    }();
    return s;
}

void report(benchmark::State& state, double reference_seconds) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_call"] =
        benchmark::Counter(n * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio"] =
        benchmark::Counter(n * reference_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReferenceScan(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    for (auto _ : state) {
        std::int64_t acc = 0;
        for (const auto& track : v.tracks) {
            for (const auto& clip : track.clips) {
                acc += clip.start_tick;
                acc ^= static_cast<std::int64_t>(clip.start_tick) + clip.duration_ticks;
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    report(state, reference_scan_seconds());
}

void BM_Move(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    const std::string track = track_id(4);
    const std::string clip = clip_id(4, 100);
    int delta = 0;
    for (auto _ : state) {
        auto plan = snap::resolve_move(v, track, clip, (delta++ % 200) - 100, 4, kPlayhead, 5, false);
        benchmark::DoNotOptimize(plan);
    }
    report(state, reference_scan_seconds());
}

void BM_LinkedTrim(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    const std::string track = track_id(6);
    const std::string clip = clip_id(6, 120);
    int delta = 0;
    for (auto _ : state) {
        auto plan = snap::resolve_trim(v, track, clip, (delta & 1) != 0, (delta % 30) - 15, kPlayhead, 5, true, false);
        ++delta;
        benchmark::DoNotOptimize(plan);
    }
    report(state, reference_scan_seconds());
}

void BM_Drop(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    int pointer = 0;
    for (auto _ : state) {
        auto plan = snap::resolve_drop_placement(v, "video", 60, (pointer += 37) % 10000, 8, kPlayhead, 5, false);
        benchmark::DoNotOptimize(plan);
    }
    report(state, reference_scan_seconds());
}

void BM_SnapPosition(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    const std::string track = track_id(10);
    const std::string clip = clip_id(10, 50);
    int start = 0;
    for (auto _ : state) {
        auto hit = snap::snap_range(v, track, clip, (start += 37) % 10000, kLength, 5, kPlayhead);
        benchmark::DoNotOptimize(hit);
    }
    report(state, reference_scan_seconds());
}

// 200 selected clips: 100 linked pairs on tracks 2 and 3.
void BM_GroupMove200(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    std::vector<std::string> ids;
    for (int c = 0; c < 100; ++c) {
        ids.push_back(clip_id(2, c));
        ids.push_back(clip_id(3, c));
    }
    const std::string track = track_id(2);
    const std::string clip = clip_id(2, 10);
    int delta = 0;
    for (auto _ : state) {
        auto plan = snap::resolve_group_move(v, ids, track, clip, (delta++ % 20) - 10, 2, kPlayhead, 5);
        benchmark::DoNotOptimize(plan);
    }
    report(state, reference_scan_seconds());
}

// Arg: 0 select, 1 toggle, 2 resolve, 3 marquee.
void BM_Selection(benchmark::State& state) {
    const ui::ProjectViewData& v = view();
    std::vector<std::string> current;
    for (int c = 0; c < 50; ++c) current.push_back(clip_id(12, c));
    const std::string track = track_id(12);
    const std::string clip = clip_id(12, 20);
    for (auto _ : state) {
        sel::Selection s;
        switch (state.range(0)) {
            case 0: s = sel::select_clip(v, track, clip, true); break;
            case 1: s = sel::toggle_select(v, current, track, clip, true); break;
            case 2: s = sel::resolve_selection(v, current, clip); break;
            default: s = sel::marquee_select(v, 1000, 3000, 10.5, 14.5, true); break;
        }
        benchmark::DoNotOptimize(s);
    }
    report(state, reference_scan_seconds());
}

// Enough width at 10 px per frame for the 2048-tick cap; every fifth tick
// is labelled.
void BM_RulerTicks(benchmark::State& state) {
    for (auto _ : state) {
        auto ticks = ruler::ruler_ticks(-1000.0F, 1e6F, 10.0F, 30, 1);
        benchmark::DoNotOptimize(ticks);
    }
    report(state, reference_fmt_seconds());
}

// Every tick major and labelled (24 fps at 100 px per frame).
void BM_RulerTicksAllLabelled(benchmark::State& state) {
    for (auto _ : state) {
        auto ticks = ruler::ruler_ticks(-1000.0F, 1e7F, 100.0F, 24, 1);
        benchmark::DoNotOptimize(ticks);
    }
    report(state, reference_fmt_seconds());
}

}  // namespace

BENCHMARK(BM_ReferenceScan);
BENCHMARK(BM_Move);
BENCHMARK(BM_LinkedTrim);
BENCHMARK(BM_Drop);
BENCHMARK(BM_SnapPosition);
BENCHMARK(BM_GroupMove200);
BENCHMARK(BM_Selection)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_RulerTicks);
BENCHMARK(BM_RulerTicksAllLabelled);

BENCHMARK_MAIN();
