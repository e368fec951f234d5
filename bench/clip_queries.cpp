// The two model queries that run over a whole timeline: which clip plays at
// one time on every track (the renderer, every frame), and the flags of
// every clip's timeline row (the row builder, after every edit). Each case
// reports ns per call and, to show how the cost grows, per clip on the
// timeline; "ratio" divides the time per call by that of a plain reference
// loop over the same number of (start, duration) pairs in a contiguous
// array, measured in the same run. (The counters are shown in Google
// Benchmark's inverted-rate form: "ns_per_call=1.9us" is 1.9 microseconds
// per call and "ratio=13s" is a plain ratio of 13.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "tarvine/models/clip_queries.hpp"
#include "tarvine/models/project.hpp"

using namespace tarvine;
using namespace tarvine::models;

namespace {

constexpr core::Rational kRate{30, 1};
constexpr std::int64_t kClipLength = 10;

struct Built {
    Project project;
    std::vector<TrackId> tracks;
    std::vector<std::pair<const Clip*, TrackKind>> clips;
};

// `tracks` Video tracks of `per_track` back-to-back clips; with `linked`,
// every clip also has its extracted audio on one Audio track.
Built build(int tracks, int per_track, bool linked) {
    Built b{*Project::make("bench", kRate), {}, {}};
    const MediaId media = *MediaId::next();
    b.project.add_media(MediaSource{media, "/bench.mp4", 1920, 1080, kRate, {1'000'000, kRate}, true, false});
    const TrackId audio = *TrackId::next();
    (void)b.project.timeline.push_track(Track::make(audio, TrackKind::Audio, "audio"));
    for (int t = 0; t < tracks; ++t) {
        const TrackId id = *TrackId::next();
        (void)b.project.timeline.push_track(Track::make(id, TrackKind::Video, "video"));
        b.tracks.push_back(id);
        for (int c = 0; c < per_track; ++c) {
            const core::TimeRange range{{c * kClipLength, kRate}, {kClipLength, kRate}};
            Clip clip = Clip::make(*ClipId::next(), clip_source::Media{media, range}, range);
            if (linked) {
                const LinkId link = *LinkId::next();
                clip.link = link;
                Clip extracted = clip;
                extracted.id = *ClipId::next();
                extracted.timeline.start.value += static_cast<std::int64_t>(t) * per_track * kClipLength;
                (void)b.project.timeline.insert_clip(audio, std::move(extracted));
            }
            (void)b.project.timeline.insert_clip(id, std::move(clip));
        }
    }
    for (const TrackId id : b.project.timeline.order) {
        const Track* track = b.project.timeline.track(id);
        for (const auto& [cid, clip] : track->clips) {
            if (track->kind == TrackKind::Video) {
                b.clips.emplace_back(&clip, track->kind);
            }
        }
    }
    return b;
}

// ns per (start, duration) pair of a plain scan of a contiguous array.
double reference_ns_per_pair() {
    static const double ns = [] {
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
        for (int i = 0; i < 4096; ++i) {
            ranges.emplace_back(i * kClipLength, kClipLength);
        }
        constexpr int kRounds = 4000;
        const auto start = std::chrono::steady_clock::now();
        std::int64_t hits = 0;
        for (int r = 0; r < kRounds; ++r) {
            const std::int64_t t = (r * 7919) % (4096 * kClipLength);
            for (const auto& [s, d] : ranges) {
                hits += static_cast<std::int64_t>(s <= t && t < s + d);
            }
            benchmark::DoNotOptimize(hits);
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double, std::nano>(elapsed).count() / (kRounds * 4096.0);
    }();
    return ns;
}

void report(benchmark::State& state, double calls, double clips_per_call) {
    const double per_call = calls;
    state.counters["ns_per_call"] =
        benchmark::Counter(per_call, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_clip"] = benchmark::Counter(
        per_call * clips_per_call, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Time per call over the reference scan of as many pairs as one call covers.
    state.counters["ratio"] = benchmark::Counter(
        per_call * clips_per_call * reference_ns_per_pair() * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Which clip plays at one time on each of 50 tracks; Arg = clips per track.
void BM_ClipAtEveryTrack(benchmark::State& state) {
    const int per_track = static_cast<int>(state.range(0));
    const Built b = build(50, per_track, false);
    std::vector<const Track*> tracks;
    for (const TrackId id : b.tracks) {
        tracks.push_back(b.project.timeline.track(id));
    }
    std::int64_t step = 0;
    for (auto _ : state) {
        const core::RationalTime time{(step++ * 7919) % (per_track * kClipLength), kRate};
        for (const Track* track : tracks) {
            auto clip = clip_at(*track, time);
            benchmark::DoNotOptimize(clip);
        }
    }
    // One call resolves one track; a hit is found after half the track on average.
    report(state, static_cast<double>(state.iterations()) * 50, per_track);
}

// The row flags of every clip; Arg = clips, with or without extracted audio.
void BM_RowFlags(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    const bool linked = state.range(1) != 0;
    const Built b = build(10, clips / 10, linked);
    for (auto _ : state) {
        for (const auto& [clip, kind] : b.clips) {
            auto flags = clip_row_flags(b.project, *clip, kind);
            benchmark::DoNotOptimize(flags);
        }
    }
    report(state, static_cast<double>(state.iterations()) * static_cast<double>(b.clips.size()), 1);
    state.counters["rebuild_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same rebuild with the audio links gathered once per rebuild.
void BM_RowFlagsIndexed(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    const bool linked = state.range(1) != 0;
    const Built b = build(10, clips / 10, linked);
    for (auto _ : state) {
        const AudioLinks links = audio_links(b.project.timeline);
        for (const auto& [clip, kind] : b.clips) {
            auto flags = clip_row_flags(b.project, *clip, kind, links);
            benchmark::DoNotOptimize(flags);
        }
    }
    report(state, static_cast<double>(state.iterations()) * static_cast<double>(b.clips.size()), 1);
    state.counters["rebuild_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ClipAtEveryTrack)->Arg(125)->Arg(250)->Arg(500);
BENCHMARK(BM_RowFlags)->Args({1250, 0})->Args({2500, 0})->Args({5000, 0})->Args({1250, 1})->Args({2500, 1})->Args({5000, 1});
BENCHMARK(BM_RowFlagsIndexed)->Args({1250, 1})->Args({2500, 1})->Args({5000, 1});

BENCHMARK_MAIN();
