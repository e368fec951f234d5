// Playback sound on the export's mixdown: mixing one block of eight stereo
// tracks, rebuilding the mix of a 1,000-clip project, the output's data
// callback, the delay from a play command to its first block, and a minute
// of edits arriving ten times a second while a consumer paced like a 48 kHz
// device plays. Each ratio_* counter puts a figure against its reference:
// the block's own duration, a fixed budget, or a memcpy or a project copy
// measured in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "audio/block_channel.hpp"
#include "audio/export_audio.hpp"
#include "audio/mixer.hpp"
#include "audio/output.hpp"
#include "audio/tests/wav_file.hpp"
#include "tarvine/models/project.hpp"

namespace {

using namespace tarvine::desktop::audio;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace models = tarvine::models;
namespace core = tarvine::core;

constexpr core::Rational k30{30, 1};
constexpr double kBlockSeconds = static_cast<double>(kBlockFrames) / kSampleRate;

// A 20-second tone and two projects playing it: eight tracks of one long
// clip each, and eight tracks of 125 one-second clips (1,000 clips).
class Media {
public:
    Media() {
        std::string pattern = (fs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        const fs::path tone = dir_ / "tone.wav";
        const auto failed = tarvine::desktop::audio::testing::write_wav(tone, 20 * kSampleRate, [](std::int64_t f) {
            return static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(f) / kSampleRate));
        });
        if (!failed.empty()) throw std::runtime_error(failed);
        eight_tracks = make(tone, 1, 600);
        thousand_clips = make(tone, 125, 30);
    }
    ~Media() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::shared_ptr<const models::Project> eight_tracks;
    std::shared_ptr<const models::Project> thousand_clips;

private:
    static std::shared_ptr<const models::Project> make(const fs::path& tone, int clips_per_track, std::int64_t ticks) {
        auto project = std::make_shared<models::Project>(*models::Project::make("bench", k30));
        for (int t = 0; t < 8; ++t) {
            const auto track =
                *project->timeline.push_track(models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A"));
            for (int c = 0; c < clips_per_track; ++c) {
                models::MediaSource source;
                source.id = *models::MediaId::next();
                source.path = tone;
                source.frame_rate = k30;
                source.duration = {600, k30};
                source.has_audio = true;
                project->add_media(source);
                auto clip = models::Clip::make(*models::ClipId::next(),
                                               models::clip_source::Media{source.id, {{0, k30}, {ticks, k30}}},
                                               {{c * ticks, k30}, {ticks, k30}});
                if (!project->timeline.insert_clip(track, std::move(clip))) throw std::runtime_error("insert clip");
            }
        }
        return project;
    }

    fs::path dir_;
};

const Media& media() {
    static const Media m;
    return m;
}

template <class F>
double seconds_per_call(F f, int rounds) {
    double best = 1e9;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = Clock::now();
        for (int r = 0; r < rounds; ++r) f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / rounds);
    }
    return best;
}

// ---- the mixdown

void BM_DecodeSourceEightTracks(benchmark::State& state) {
    ExportAudioSource source;
    auto mix = source.mix_range(*media().eight_tracks);
    if (!mix || !*mix) {
        state.SkipWithError("no mix");
        return;
    }
    AudioBlock block;
    std::int64_t position = 0;
    for (auto _ : state) {
        std::fill(block.samples.begin(), block.samples.end(), 0.0f);
        if (!(*mix)->decode_source(position, std::span<float, kBlockSamples>(block.samples))) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(block.samples.data());
        position = (position + static_cast<std::int64_t>(kBlockFrames)) % (15 * kSampleRate);
    }
    state.counters["ratio_to_block_duration"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlockSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double project_copy_seconds() {
    static const double s = seconds_per_call(
        [] { benchmark::DoNotOptimize(std::make_shared<models::Project>(*media().thousand_clips)); }, 50);
    return s;
}

void BM_MixRangeThousandClips(benchmark::State& state) {
    ExportAudioSource source;
    for (auto _ : state) {
        auto mix = source.mix_range(*media().thousand_clips);
        benchmark::DoNotOptimize(mix);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["project_copy_us"] = project_copy_seconds() * 1e6;
    state.counters["ratio_to_5ms"] =
        benchmark::Counter(n * 0.005, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio_to_project_copy"] =
        benchmark::Counter(n * project_copy_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- the data callback

constexpr std::size_t kDeviceFrames = kBlockFrames;

double memcpy_seconds() {
    static const double s = [] {
        std::vector<float> in(kDeviceFrames * 2, 0.25f);
        std::vector<float> out(kDeviceFrames * 2);
        return seconds_per_call(
            [&] {
                std::memcpy(out.data(), in.data(), out.size() * sizeof(float));
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            100000);
    }();
    return s;
}

void BM_FillOutputStereo(benchmark::State& state) {
    auto [sender, receiver] = make_block_channel();
    auto shared = std::make_shared<AudioShared>();
    shared->generation = 1;
    shared->playing = true;
    OutputState output(std::move(receiver), shared);
    std::vector<float> out(kDeviceFrames * 2);
    for (auto _ : state) {
        // One block per call, as the mixer would have it queued.
        AudioBlock* block = sender.acquire();
        block->sequence = 1;
        sender.send(block);
        fill_output(output, out, 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (shared->underruns.load() != 0) state.SkipWithError("the callback ran out of blocks");
    state.counters["memcpy_ns"] = memcpy_seconds() * 1e9;
    state.counters["ratio_to_memcpy"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * memcpy_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- the mixer thread

// A rebuild as the mixer does it after a command: the new mix state and its
// first block, since the mixdown opens its sources on first use.
double rebuild_seconds() {
    static const double s = [] {
        ExportAudioSource source;
        AudioBlock block;
        return seconds_per_call(
            [&] {
                auto mix = source.mix_range(*media().eight_tracks);
                (void)(*mix)->decode_source(48000, std::span<float, kBlockSamples>(block.samples));
                benchmark::DoNotOptimize(block.samples.data());
            },
            50);
    }();
    return s;
}

// Time from a Play to its first block. Arg 0: from a stopped mixer whose
// blocks were all taken. Arg 1: a seek while the channel is full of blocks
// of the previous play, which the consumer drops as it finds them.
void BM_CommandToFirstBlock(benchmark::State& state) {
    const bool seek = state.range(0) == 1;
    auto [commands, command_receiver] = make_command_channel();
    auto [block_sender, blocks] = make_block_channel();
    std::thread mixer = start_mixer_thread(std::move(command_receiver), std::move(block_sender),
                                           std::make_shared<ExportAudioSource>());
    commands.send(SetProject{media().eight_tracks});
    std::uint64_t sequence = 0;
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (seek) {
            // Playing, and the channel filled up.
            commands.send(Play{0, ++sequence});
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        } else {
            commands.send(Stop{});
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (AudioBlock* stale = blocks.try_receive()) blocks.release(stale);
        }
        state.ResumeTiming();
        ++sequence;
        const auto start = Clock::now();
        commands.send(Play{static_cast<std::int64_t>(sequence % 400), sequence});
        for (;;) {
            AudioBlock* block = blocks.try_receive();
            if (block == nullptr) {
                std::this_thread::yield();
                continue;
            }
            const bool ours = block->sequence == sequence;
            blocks.release(block);
            if (ours) break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        total += elapsed;
        state.SetIterationTime(elapsed);
    }
    {
        auto gone = std::move(blocks);
    }
    mixer.join();
    const double budget = std::chrono::duration<double>(kCommandWait).count() + rebuild_seconds();
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["first_block_us"] = mean * 1e6;
    state.counters["rebuild_us"] = rebuild_seconds() * 1e6;
    state.counters["budget_us"] = budget * 1e6;
    state.counters["ratio_to_budget"] = mean / budget;
}

// A consumer calling the data callback for 512 frames at the pace of a
// 48 kHz device while the project is replaced ten times a second.
void BM_EditsDuringPlayback(benchmark::State& state) {
    const auto seconds = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        auto [commands, command_receiver] = make_command_channel();
        auto [block_sender, block_receiver] = make_block_channel();
        auto shared = std::make_shared<AudioShared>();
        auto output = std::make_unique<OutputState>(std::move(block_receiver), shared);
        std::thread mixer = start_mixer_thread(std::move(command_receiver), std::move(block_sender),
                                               std::make_shared<ExportAudioSource>());
        commands.send(SetProject{media().eight_tracks});
        shared->generation = 1;
        commands.send(Play{0, 1});
        // Like a device starting once the first blocks are mixed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shared->playing = true;

        constexpr std::size_t kFrames = 512;
        const auto period = std::chrono::nanoseconds(kFrames * 1'000'000'000LL / kSampleRate);
        std::vector<float> out(kFrames * 2);
        const auto start = Clock::now();
        auto next_call = start;
        auto next_edit = start;
        int edits = 0;
        double first_underrun = -1.0;
        while (Clock::now() - start < seconds) {
            if (Clock::now() >= next_edit) {
                // A publish: one fresh copy of the project per edit.
                commands.send(SetProject{std::make_shared<const models::Project>(*media().eight_tracks)});
                next_edit += std::chrono::milliseconds(100);
                ++edits;
            }
            fill_output(*output, out, 2);
            if (first_underrun < 0.0 && shared->underruns.load() != 0) {
                first_underrun = std::chrono::duration<double>(Clock::now() - start).count();
            }
            next_call += period;
            std::this_thread::sleep_until(next_call);
        }
        state.counters["edits"] = edits;
        state.counters["first_underrun_s"] = first_underrun;
        state.counters["underruns"] = static_cast<double>(shared->underruns.load());
        state.counters["seconds_played"] = static_cast<double>(shared->frames_played.load()) / kSampleRate;
        output.reset();
        mixer.join();
    }
}

}  // namespace

BENCHMARK(BM_DecodeSourceEightTracks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixRangeThousandClips)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillOutputStereo)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CommandToFirstBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(100);
BENCHMARK(BM_EditsDuringPlayback)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
