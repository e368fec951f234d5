// Playback sound: the output's data callback against a memcpy of the same
// samples, the delay from a play command to its first block, and a minute of
// edits arriving ten times a second while a consumer paced like a 48 kHz
// device plays. The ratio_* counters put each figure against its reference
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "audio/block_channel.hpp"
#include "audio/protocol.hpp"
#include "audio/mixer.hpp"
#include "audio/output.hpp"
#include "tarvine/models/project.hpp"

namespace {

using namespace tarvine::desktop::audio;
using Clock = std::chrono::steady_clock;
namespace models = tarvine::models;

// Eight stereo sine tracks summed: a stand-in for the mixdown with some work
// per sample, so that the mixer's timing is not all channel overhead.
class SineMix : public MixState {
public:
    std::expected<void, std::string> decode_source(std::int64_t position,
                                                   std::span<float, kBlockSamples> out) override {
        for (int track = 0; track < 8; ++track) {
            const double step = 2.0 * std::numbers::pi * (110.0 * (track + 1)) / kSampleRate;
            for (std::size_t i = 0; i < kBlockFrames; ++i) {
                const auto s = static_cast<float>(0.1 * std::sin(step * static_cast<double>(position + static_cast<std::int64_t>(i))));
                out[2 * i] += s;
                out[2 * i + 1] += s;
            }
        }
        return {};
    }
};

class SineSource : public MixSource {
public:
    std::expected<std::unique_ptr<MixState>, std::string> mix_range(const models::Project&) override {
        return std::make_unique<SineMix>();
    }
};

std::shared_ptr<const models::Project> project() {
    static const auto made = std::make_shared<const models::Project>(
        *models::Project::make("bench", tarvine::core::Rational{30, 1}));
    return made;
}

// ---- the data callback

constexpr std::size_t kDeviceFrames = kBlockFrames;

void BM_MemcpyReference(benchmark::State& state) {
    std::vector<float> in(kDeviceFrames * 2, 0.25f);
    std::vector<float> out(kDeviceFrames * 2);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size() * sizeof(float)));
}

double memcpy_seconds() {
    static const double s = [] {
        std::vector<float> in(kDeviceFrames * 2, 0.25f);
        std::vector<float> out(kDeviceFrames * 2);
        constexpr int kRounds = 100000;
        double best = 1.0;
        for (int pass = 0; pass < 5; ++pass) {
            const auto start = Clock::now();
            for (int r = 0; r < kRounds; ++r) {
                std::memcpy(out.data(), in.data(), out.size() * sizeof(float));
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / kRounds);
        }
        return best;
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
        static_cast<double>(state.iterations()) * memcpy_seconds(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- the mixer thread

struct RunningMixer {
    RunningMixer() {
        auto [cs, cr] = make_command_channel();
        auto [bs, br] = make_block_channel();
        commands = std::make_unique<CommandSender>(std::move(cs));
        blocks = std::make_unique<BlockReceiver>(std::move(br));
        thread = start_mixer_thread(std::move(cr), std::move(bs), std::make_shared<SineSource>());
        commands->send(SetProject{project()});
    }
    ~RunningMixer() {
        commands.reset();
        blocks.reset();
        thread.join();
    }
    std::unique_ptr<CommandSender> commands;
    std::unique_ptr<BlockReceiver> blocks;
    std::thread thread;
};

// What a rebuild costs with this source: the reference's second part.
double rebuild_seconds() {
    static const double s = [] {
        SineSource source;
        constexpr int kRounds = 10000;
        const auto start = Clock::now();
        for (int r = 0; r < kRounds; ++r) benchmark::DoNotOptimize(source.mix_range(*project()));
        return std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
    }();
    return s;
}

void BM_CommandToFirstBlock(benchmark::State& state) {
    RunningMixer mixer;
    std::uint64_t sequence = 0;
    double total = 0.0;
    for (auto _ : state) {
        ++sequence;
        const auto start = Clock::now();
        mixer.commands->send(Play{static_cast<std::int64_t>(sequence) * 30, sequence});
        for (;;) {
            AudioBlock* block = mixer.blocks->try_receive();
            if (block == nullptr) continue;
            const bool ours = block->sequence == sequence;
            mixer.blocks->release(block);
            if (ours) break;
        }
        const auto elapsed = Clock::now() - start;
        total += std::chrono::duration<double>(elapsed).count();
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        mixer.commands->send(Stop{});
    }
    const double budget = std::chrono::duration<double>(kCommandWait).count() + rebuild_seconds();
    state.counters["first_block_us"] = total / static_cast<double>(state.iterations()) * 1e6;
    state.counters["budget_us"] = budget * 1e6;
    state.counters["ratio_to_budget"] = total / static_cast<double>(state.iterations()) / budget;
}

// A consumer calling the data callback for 512 frames at the pace of a
// 48 kHz device while the project is replaced ten times a second.
void BM_EditsDuringPlayback(benchmark::State& state) {
    const auto seconds = std::chrono::seconds(state.range(0));
    for (auto _ : state) {
        auto [cs, cr] = make_command_channel();
        auto [bs, br] = make_block_channel();
        auto shared = std::make_shared<AudioShared>();
        auto output = std::make_unique<OutputState>(std::move(br), shared);
        std::thread mixer = start_mixer_thread(std::move(cr), std::move(bs), std::make_shared<SineSource>());
        cs.send(SetProject{project()});
        shared->generation = 1;
        cs.send(Play{0, 1});
        // Like a device starting after the first blocks are mixed.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        shared->playing = true;

        constexpr std::size_t kFrames = 512;
        const auto period = std::chrono::nanoseconds(kFrames * 1'000'000'000LL / kSampleRate);
        std::vector<float> out(kFrames * 2);
        const auto start = Clock::now();
        auto next_call = start;
        auto next_edit = start;
        while (Clock::now() - start < seconds) {
            if (Clock::now() >= next_edit) {
                cs.send(SetProject{std::make_shared<const models::Project>(*project())});
                next_edit += std::chrono::milliseconds(100);
            }
            fill_output(*output, out, 2);
            next_call += period;
            std::this_thread::sleep_until(next_call);
        }
        state.counters["underruns"] = static_cast<double>(shared->underruns.load());
        state.counters["frames_played"] = static_cast<double>(shared->frames_played.load());
        output.reset();
        mixer.join();
    }
}

}  // namespace

BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FillOutputStereo)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CommandToFirstBlock)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_EditsDuringPlayback)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
