// Saving and opening a large project: a synthetic project of 10,000 clips
// (keyframed transforms, effects, titles) serialised to its file text and
// decoded back, next to nlohmann/json parsing and dumping the same bytes in
// the same run. Counters:
//   ratio_to_nlohmann_parse  load time in units of nlohmann's parse (goal <= 2)
//   ratio_to_nlohmann_dump   serialise time in units of nlohmann's dump (goal <= 1)
//   peak_load_MiB            the most heap a load holds at once
//   peak_per_file_byte       that peak per byte of the file text
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tarvine/models/persist/project_records.hpp"

// ---- heap accounting for the peak of a load

// The replacement operator new below takes its memory from malloc, so its
// operator delete frees with free; GCC cannot see that the two pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void note_alloc(void* p) {
    if (p == nullptr) return;
    const std::size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
void note_free(void* p) {
    if (p != nullptr) g_live.fetch_sub(malloc_usable_size(p));
}
}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void operator delete(void* p) noexcept {
    note_free(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    note_free(p);
    std::free(p);
}

namespace {

using namespace tarvine::models;
namespace persist = tarvine::models::persist;
using tarvine::core::RationalTime;
using tarvine::core::TimeRange;

constexpr int kTracks = 10;
constexpr int kClipsPerTrack = 1000;

Project synthetic_project() {
    Project p;
    p.schema = ProjectSchema::current();
    p.id = ProjectId{1};
    p.name = "bench";
    p.timeline.frame_rate = {30, 1};
    for (std::uint64_t m = 1; m <= 20; ++m) {
        p.media.emplace(MediaId{m}, MediaSource{MediaId{m}, "/media/clip" + std::to_string(m) + ".mp4", 1920,
                                                1080, {30, 1}, {9000, {30, 1}}, true, false});
    }
    std::uint64_t next_clip = 1;
    for (int t = 0; t < kTracks; ++t) {
        const bool titles = t % 5 == 4;
        Track track = Track::make(TrackId{static_cast<std::uint64_t>(t + 1)},
                                  titles ? TrackKind::Text : TrackKind::Video, "Track " + std::to_string(t));
        for (int c = 0; c < kClipsPerTrack; ++c) {
            const ClipId id{next_clip++};
            const TimeRange at{{c * 60LL, {30, 1}}, {60, {30, 1}}};
            ClipSource content = clip_source::Media{MediaId{static_cast<std::uint64_t>(c % 20 + 1)}, at};
            if (titles) {
                TextStyle style;
                style.font = "Inter";
                style.size = Param<float>::keyframed({{0, 60.0F, {}, {}}, {30, 90.0F, Easing::ease_out(), {}}});
                style.stroke = TextStroke{Rgba{0, 0, 0, 255}, 2.0F};
                content = Generator{generator::Text{"Title number " + std::to_string(c), style}};
            }
            Clip clip = Clip::make(id, content, at);
            clip.transform.position = Param<Vec2>::keyframed(
                {{0, {0, 0}, Easing::ease_in_out(), {}}, {30, {0.25F, -0.125F}, {}, {}}, {59, {0.5F, 0.5F}, {}, {}}});
            clip.transform.opacity = Param<float>::keyframed({{0, 0.0F, {}, {}}, {15, 1.0F, {}, {}}});
            clip.transform.scale = Param<Scale2>(Scale2{1.25F, 1.25F});
            clip.effects = {EffectInstance{"glow",
                                           {{"intensity", 0.75F}, {"radius", 12.5F}},
                                           {{"tint", Param<Rgba>(Rgba{255, 200, 100, 255})}},
                                           {}}};
            clip.adjust.brightness = Param<float>(0.1F);
            p.timeline.clip_index.emplace(id, track.id);
            track.clips.emplace(id, std::move(clip));
        }
        p.timeline.order.push_back(track.id);
        p.timeline.tracks.emplace(track.id, std::move(track));
    }
    p.timeline.ensure_single_main_track();
    p.timeline.sort_track_order();
    return p;
}

struct Fixture {
    Project project = synthetic_project();
    std::string text = *persist::serialize_project_document(project);
    nlohmann::json parsed = nlohmann::json::parse(text);
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

template <class F>
double seconds_per_call(F&& f) {
    f();  // warm up
    constexpr int kRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

double nlohmann_parse_seconds() {
    static const double s = seconds_per_call(
        [] { benchmark::DoNotOptimize(nlohmann::json::parse(fixture().text)); });
    return s;
}

double nlohmann_dump_seconds() {
    static const double s = seconds_per_call([] { benchmark::DoNotOptimize(fixture().parsed.dump(2)); });
    return s;
}

void ratio(benchmark::State& state, const char* name, double reference) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * reference,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file_MiB"] = static_cast<double>(fixture().text.size()) / (1024.0 * 1024.0);
}

void BM_NlohmannParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(fixture().text));
    ratio(state, "ratio_to_nlohmann_parse", nlohmann_parse_seconds());
}

void BM_Load(benchmark::State& state) {
    const std::string& text = fixture().text;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t base = g_live.load();
        g_peak.store(base);
        auto p = persist::decode_project_document(text);
        if (!p) {
            state.SkipWithError(p.error().message().c_str());
            break;
        }
        peak = std::max(peak, g_peak.load() - base);
        benchmark::DoNotOptimize(p->timeline.tracks.size());
    }
    ratio(state, "ratio_to_nlohmann_parse", nlohmann_parse_seconds());
    state.counters["peak_load_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void BM_NlohmannDump(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fixture().parsed.dump(2));
    ratio(state, "ratio_to_nlohmann_dump", nlohmann_dump_seconds());
}

void BM_Serialize(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = persist::serialize_project_document(fixture().project);
        if (!bytes) {
            state.SkipWithError("serialise failed");
            break;
        }
        benchmark::DoNotOptimize(bytes->data());
    }
    ratio(state, "ratio_to_nlohmann_dump", nlohmann_dump_seconds());
}

}  // namespace

BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
