// The audio mixdown and the voice denoiser against plain copies of the same
// samples, measured in the same run. "realtime_x" is how many seconds of
// sound one second of work produces; "ratio_vs_memcpy" divides the time of a
// mix by that of a memcpy of every sample the mix reads. A slowed-down clip
// read from a real file reports how often the demuxer had to seek per block.
// (Counters are in Google Benchmark's inverted-rate form where marked: "2s"
// is a plain 2.)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tarvine/decoder/audio.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/audio_mix.hpp"
#include "tarvine/render/voice_denoiser.hpp"

using namespace tarvine;

namespace {

constexpr core::Rational kRate{30, 1};
constexpr std::size_t kBlock = 1600;  // one frame of sound at 30 fps

// Sound already in memory, so that the mix itself is measured.
class MemorySource final : public decoder::AudioDecoder {
public:
    explicit MemorySource(const std::vector<float>& samples) : samples_(samples) {}
    std::expected<std::size_t, core::MediaError> read(std::span<float> out) override {
        const std::size_t frames = samples_.size() / 2;
        const std::size_t start = static_cast<std::size_t>(position_) % frames;
        const std::size_t n = std::min(out.size() / 2, frames - start);
        std::memcpy(out.data(), samples_.data() + 2 * start, n * 2 * sizeof(float));
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::expected<void, core::MediaError> seek(std::int64_t frame) override {
        position_ = frame;
        return {};
    }
    std::optional<std::int64_t> position() const override { return position_; }

private:
    const std::vector<float>& samples_;
    std::int64_t position_ = 0;
};

const std::vector<float>& noise() {
    static const std::vector<float> samples = [] {
        std::vector<float> s(2 * 48000 * 4);
        std::uint32_t x = 1;
        for (auto& v : s) {
            x = x * 1664525U + 1013904223U;
            v = static_cast<float>(x >> 8) / 16777216.0F * 0.2F - 0.1F;
        }
        return s;
    }();
    return samples;
}

// `clips` overlapping one-minute clips, each with a volume envelope and a pan.
models::Project project(int clips, core::Rational speed = {1, 1}) {
    auto p = *models::Project::make("bench", kRate);
    for (int c = 0; c < clips; ++c) {
        const auto track = *p.timeline.push_track(
            models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A"));
        models::MediaSource m;
        m.id = *models::MediaId::next();
        m.path = "source.wav";
        m.frame_rate = kRate;
        m.duration = {100000, kRate};
        m.has_audio = true;
        p.add_media(m);
        auto clip = models::Clip::make(*models::ClipId::next(),
                                       models::clip_source::Media{m.id, {{0, kRate}, {1800, kRate}}},
                                       {{0, kRate}, {1800, kRate}});
        if (clips > 1) {
            clip.volume = models::Param<float>::keyframed(
                {{0, 0.2F, {}, {}}, {300, 0.9F, {}, {}}, {900, 0.5F, {}, {}}, {1800, 1.0F, {}, {}}});
            clip.pan = -0.8F + 0.16F * static_cast<float>(c);
        }
        clip.speed = speed;
        (void)*p.timeline.insert_clip(track, std::move(clip));
    }
    return p;
}

render::MixSources memory_sources() {
    render::MixSources s;
    s.open = [](const std::filesystem::path&, std::uint32_t, std::uint16_t)
        -> std::expected<decoder::AudioDecoderPtr, core::MediaError> {
        return std::make_unique<MemorySource>(noise());
    };
    return s;
}

// ns for one memcpy of `floats` samples.
double memcpy_ns(std::size_t floats) {
    std::vector<float> dst(floats);
    const auto& src = noise();
    constexpr int kRounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r) {
        std::memcpy(dst.data(), src.data() + (r % 8) * 16, floats * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void report(benchmark::State& state, double frames_per_iteration, double reference_ns) {
    const double seconds = std::chrono::duration<double>(std::chrono::nanoseconds(1)).count();
    (void)seconds;
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frames_per_iteration / 48000.0, benchmark::Counter::kIsRate);
    state.counters["ratio_vs_memcpy"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * reference_ns * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Ten clips with volume envelopes and pans, one 1600-frame block a call.
void BM_MixInto(benchmark::State& state) {
    const int clips = static_cast<int>(state.range(0));
    const auto p = project(clips);
    auto mix = render::AudioMix::create(p, memory_sources());
    std::vector<float> out(2 * kBlock);
    std::int64_t at = 0;
    for (auto _ : state) {
        auto r = mix->mix_into(at, out);
        benchmark::DoNotOptimize(r);
        at = (at + static_cast<std::int64_t>(kBlock)) % (48000 * 50);
    }
    report(state, kBlock, memcpy_ns(static_cast<std::size_t>(clips) * 2 * kBlock));
}

void BM_Denoiser(benchmark::State& state) {
    render::VoiceDenoiser d(std::make_unique<MemorySource>(noise()), 2);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        auto r = d.read(out);
        benchmark::DoNotOptimize(r);
    }
    report(state, kBlock, memcpy_ns(2 * kBlock));
}

// A clip at speed 1/2 from a real WAV file: demuxer seeks per block.
void BM_SlowClipSeeks(benchmark::State& state) {
    char templ[] = "/tmp/tarvine-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(templ);
    const std::filesystem::path wav = dir / "source.wav";
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i anoisesrc=d=70:r=48000 -ac 2 -c:a pcm_s16le '" +
                            wav.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
        state.SkipWithError("the ffmpeg command could not make the source");
        return;
    }
    auto p = project(1, {1, 2});
    for (auto& [id, m] : p.media) m.path = wav;
    decoder::testing::CountingAudioDecoder* opened = nullptr;
    render::MixSources sources;
    sources.open = [&](const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels)
        -> std::expected<decoder::AudioDecoderPtr, core::MediaError> {
        auto d = decoder::testing::open_audio(path, rate, channels, {});
        if (!d) return std::unexpected(d.error());
        opened = d->get();
        return decoder::AudioDecoderPtr(std::move(*d));
    };
    auto mix = render::AudioMix::create(p, sources);
    std::vector<float> out(2 * kBlock);
    std::int64_t at = 0;
    std::int64_t blocks = 0;
    for (auto _ : state) {
        auto r = mix->mix_into(at, out);
        benchmark::DoNotOptimize(r);
        at += static_cast<std::int64_t>(kBlock);
        ++blocks;
        if (at >= 48000 * 55) at = 0;
    }
    state.counters["seeks_per_block"] =
        static_cast<double>(opened != nullptr ? opened->demuxer_seeks() : 0) / static_cast<double>(blocks);
    report(state, kBlock, memcpy_ns(2 * kBlock));
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_MixInto)->Arg(1)->Arg(10);
BENCHMARK(BM_Denoiser);
BENCHMARK(BM_SlowClipSeeks)->Iterations(1000);

BENCHMARK_MAIN();
