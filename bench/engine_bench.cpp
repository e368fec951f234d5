// One clip edit applied and undone through the engine's snapshot undo on a
// project of 10,000 clips (100 tracks of 100), each clip with 10 opacity
// keyframes; the edited clip carries 10 or 10,000 keyframes. Reports p50 and
// p99 latency of the edit and of its undo, and the memory that 100 history
// entries of that edit hold, each next to a reference measured in the same
// run: a plain deep copy of the whole project.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "tarvine/engine/clip_snapshot.hpp"
#include "tarvine/engine/history.hpp"
#include "tarvine/models/project.hpp"

using namespace tarvine;
using engine::EditContext;
using engine::History;

namespace {

constexpr int kTracks = 100;
constexpr int kClipsPerTrack = 100;
constexpr std::int64_t kClipLength = 240;

models::Param<float> ramp(std::int64_t keyframes) {
    std::vector<models::Keyframe<float>> k;
    k.reserve(static_cast<std::size_t>(keyframes));
    for (std::int64_t i = 0; i < keyframes; ++i) {
        k.push_back({i, static_cast<float>(i % 2), models::Easing{}, std::nullopt});
    }
    return models::Param<float>::keyframed(std::move(k));
}

struct Fixture {
    models::Project project;
    models::ClipId edited;
};

// Built once per keyframe count and kept for the whole run.
Fixture& fixture(std::int64_t edited_keyframes) {
    static std::map<std::int64_t, Fixture> cache;
    auto it = cache.find(edited_keyframes);
    if (it != cache.end()) {
        return it->second;
    }
    const core::Rational rate{24, 1};
    models::Project p = models::Project::make("bench", rate).value();
    models::ClipId edited;
    for (int t = 0; t < kTracks; ++t) {
        const auto track = p.timeline
                               .push_track(models::Track::make(models::TrackId::next().value(),
                                                               models::TrackKind::Video, "V"))
                               .value();
        for (int c = 0; c < kClipsPerTrack; ++c) {
            const core::TimeRange range{{c * kClipLength, rate}, {kClipLength, rate}};
            auto clip = models::Clip::make(
                models::ClipId::next().value(),
                models::clip_source::Media{models::MediaId{1}, {{0, rate}, {kClipLength, rate}}},
                range);
            clip.transform.opacity = ramp(10);
            edited = p.timeline.insert_clip(track, std::move(clip)).value();
        }
    }
    p.clip(edited)->transform.opacity = ramp(edited_keyframes);
    return cache.emplace(edited_keyframes, Fixture{std::move(p), edited}).first->second;
}

double micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

// Reference: one deep copy of the whole project (median of a few).
double copy_reference_us(const models::Project& p) {
    std::vector<double> samples;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        models::Project copy = p;
        benchmark::DoNotOptimize(copy);
        samples.push_back(micros(std::chrono::steady_clock::now() - t0));
    }
    return percentile(samples, 0.5);
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

auto toggle_pitch(models::ClipId clip, bool on) {
    return [clip, on](models::Project& p) { return p.set_clip_pitch(clip, on); };
}

void BM_ClipEditAndUndo(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    std::optional<std::filesystem::path> binding;
    History history(100);
    EditContext ctx{f.project, binding, history};
    std::vector<double> apply_us;
    std::vector<double> undo_us;
    bool on = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto entry = engine::action::edit_with_snapshot(ctx, f.edited, toggle_pitch(f.edited, on));
        history.record(std::move(entry.value()));
        const auto t1 = std::chrono::steady_clock::now();
        auto inverse = engine::run_entry(history.pop_undo(), ctx);
        history.push_redo(std::move(inverse.value()));
        const auto t2 = std::chrono::steady_clock::now();
        apply_us.push_back(micros(t1 - t0));
        undo_us.push_back(micros(t2 - t1));
        on = !on;
    }
    const double reference = copy_reference_us(f.project);
    state.counters["apply_p50_us"] = percentile(apply_us, 0.5);
    state.counters["apply_p99_us"] = percentile(apply_us, 0.99);
    state.counters["undo_p50_us"] = percentile(undo_us, 0.5);
    state.counters["undo_p99_us"] = percentile(undo_us, 0.99);
    state.counters["project_copy_us"] = reference;
    state.counters["ratio_apply_p50_to_copy"] = percentile(apply_us, 0.5) / reference;
    state.counters["ratio_undo_p50_to_copy"] = percentile(undo_us, 0.5) / reference;
}

void BM_HistoryMemory(benchmark::State& state) {
    Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        std::optional<std::filesystem::path> binding;
        std::size_t held = 0;
        {
            History history(100);
            EditContext ctx{f.project, binding, history};
            const std::size_t before = heap_in_use();
            for (int i = 0; i < 100; ++i) {
                auto entry =
                    engine::action::edit_with_snapshot(ctx, f.edited, toggle_pitch(f.edited, i % 2 == 0));
                history.record(std::move(entry.value()));
            }
            held = heap_in_use() - before;
            benchmark::DoNotOptimize(history);
        }
        std::size_t copy_bytes = 0;
        {
            const std::size_t before = heap_in_use();
            models::Project copy = f.project;
            copy_bytes = heap_in_use() - before;
            benchmark::DoNotOptimize(copy);
        }
        state.counters["history_100_bytes"] = static_cast<double>(held);
        state.counters["project_copy_bytes"] = static_cast<double>(copy_bytes);
        state.counters["ratio_history_to_copy"] =
            static_cast<double>(held) / static_cast<double>(copy_bytes);
    }
}

}  // namespace

BENCHMARK(BM_ClipEditAndUndo)->Arg(10)->Arg(10000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryMemory)->Arg(10)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
