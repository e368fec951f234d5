// A 5-s 1080p30 export with sound against the ffmpeg command encoding the
// same RGBA frames (piped from memory) and the same PCM with libx264 at the
// same bit rate and preset and AAC at 128 kbit/s, measured in the same run.
// BM_Export1080p hands out frames made once beforehand through a stand-in
// renderer, so both sides do the same work: colour conversion, H.264, the
// sound and the MP4 file. BM_Export1080pRendered renders every frame with the
// real renderer (a shape title moving over the canvas; on lavapipe without a
// GPU), while the command gets those frames rendered once beforehand.
// "ratio_vs_ffmpeg" is our time over the command's; "fps" the frames
// exported per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tarvine/encoder/video_encoder.hpp"
#include "tarvine/models/project.hpp"
#include "tarvine/render/export.hpp"
#include "tarvine/render/renderer.hpp"

using namespace tarvine;

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr core::Rational kRate{30, 1};
constexpr std::int64_t kFrames = 150;
constexpr int kDistinct = 10;

// Ten 1080p frames: a gradient whose phase moves, so the encoder has motion.
const std::vector<core::RgbaImage>& frames() {
    static const std::vector<core::RgbaImage> images = [] {
        std::vector<core::RgbaImage> out;
        for (int f = 0; f < kDistinct; ++f) {
            auto img = core::RgbaImage::make(kWidth, kHeight);
            for (std::uint32_t y = 0; y < kHeight; ++y) {
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    std::uint8_t* p = img.data.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                    p[0] = static_cast<std::uint8_t>((x + 8 * f) / 8);
                    p[1] = static_cast<std::uint8_t>((y + 4 * f) / 5);
                    p[2] = static_cast<std::uint8_t>(((x ^ y) + 16 * f) & 0xFF);
                    p[3] = 255;
                }
            }
            out.push_back(std::move(img));
        }
        return out;
    }();
    return images;
}

class Replay final : public render::export_::ExportRenderer {
public:
    std::expected<core::RgbaImage, engine::RenderError> render_export_frame(const models::Project&,
                                                                            core::RationalTime at) override {
        return frames()[static_cast<std::size_t>(at.value % kDistinct)];
    }
    std::expected<core::RgbaImage, engine::RenderError> render_export_frame_fitted(
        const models::Project&, core::RationalTime at, std::uint32_t, std::uint32_t) override {
        return frames()[static_cast<std::size_t>(at.value % kDistinct)];
    }
    bool motion_blur() const override { return blur_; }
    void set_motion_blur(bool on) override { blur_ = on; }

private:
    bool blur_ = false;
};

models::Project project(const std::filesystem::path& wav) {
    auto p = *models::Project::make("bench", kRate);
    const auto sticker = *p.timeline.push_track(
        models::Track::make(*models::TrackId::next(), models::TrackKind::Sticker, "S"));
    (void)*p.add_generated_clip(sticker, models::generator::SolidColor{{10, 20, 30, 255}},
                                {{0, kRate}, {kFrames, kRate}});
    const auto audio = *p.timeline.push_track(
        models::Track::make(*models::TrackId::next(), models::TrackKind::Audio, "A"));
    models::MediaSource m;
    m.id = *models::MediaId::next();
    m.path = wav;
    m.frame_rate = kRate;
    m.duration = {kFrames, kRate};
    m.has_audio = true;
    p.add_media(m);
    (void)*p.timeline.insert_clip(
        audio, models::Clip::make(*models::ClipId::next(),
                                  models::clip_source::Media{m.id, {{0, kRate}, {kFrames, kRate}}},
                                  {{0, kRate}, {kFrames, kRate}}));
    return p;
}

// The same project with an ellipse title moving over a coloured canvas.
models::Project titled(const std::filesystem::path& wav) {
    auto p = project(wav);
    p.timeline.canvas.aspect = models::CanvasAspect::R16x9;
    p.timeline.canvas.background = {20, 40, 80};
    const auto titles = *p.timeline.push_track(
        models::Track::make(*models::TrackId::next(), models::TrackKind::Sticker, "titles"));
    models::generator::Shape shape;
    shape.shape = models::shape::Ellipse{};
    shape.rgba = models::Rgba{240, 200, 40, 255};
    shape.width = 600.0F;
    shape.height = 200.0F;
    auto title = *p.add_generated_clip(titles, shape, {{0, kRate}, {kFrames, kRate}});
    p.clip(title)->transform.position =
        models::Param<models::Vec2>::keyframed({{0, {-0.3F, -0.1F}, {}, {}}, {kFrames - 1, {0.3F, 0.2F}, {}, {}}});
    return p;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Export1080p(benchmark::State& state) {
    char templ[] = "/tmp/tarvine-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(templ);
    const std::filesystem::path wav = dir / "tone.wav";
    if (std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=5 -ac 2 "
                     "-c:a pcm_s16le '" + wav.string() + "'").c_str()) != 0) {
        state.SkipWithError("the ffmpeg command could not make the sound");
        return;
    }
    (void)frames();
    const auto p = project(wav);
    const std::string bitrate = std::to_string(encoder::bit_rate(kWidth, kHeight, kRate.num, kRate.den));
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        Replay renderer;
        auto start = std::chrono::steady_clock::now();
        auto n = render::export_::run_export(renderer, p, dir / "ours.mp4", {kWidth, kHeight, kRate},
                                             [](std::uint64_t, std::uint64_t) { return true; });
        ours += seconds_since(start);
        if (!n) {
            state.SkipWithError(n.error().message().c_str());
            return;
        }

        const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 1920x1080 -r 30 -i - -i '" +
                                wav.string() + "' -c:v libx264 -preset medium -b:v " + bitrate +
                                " -pix_fmt yuv420p -c:a aac -b:a 128k '" + (dir / "theirs.mp4").string() + "'";
        start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(cmd.c_str(), "w");
        for (std::int64_t f = 0; f < kFrames; ++f) {
            const auto& img = frames()[static_cast<std::size_t>(f % kDistinct)];
            std::fwrite(img.data.data(), 1, img.data.size(), pipe);
        }
        ::pclose(pipe);
        theirs += seconds_since(start);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["fps"] = static_cast<double>(kFrames) * iterations / ours;
    state.counters["ffmpeg_fps"] = static_cast<double>(kFrames) * iterations / theirs;
    state.counters["ratio_vs_ffmpeg"] = ours / theirs;
    std::filesystem::remove_all(dir);
}

void BM_Export1080pRendered(benchmark::State& state) {
    char templ[] = "/tmp/tarvine-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(templ);
    const std::filesystem::path wav = dir / "tone.wav";
    if (std::system(("ffmpeg -v error -y -f lavfi -i sine=frequency=1000:sample_rate=48000:duration=5 -ac 2 "
                     "-c:a pcm_s16le '" + wav.string() + "'").c_str()) != 0) {
        state.SkipWithError("the ffmpeg command could not make the sound");
        return;
    }
    auto made = render::make_renderer();
    if (!made) {
        state.SkipWithError(made.error().message().c_str());
        return;
    }
    auto& renderer = dynamic_cast<render::export_::ExportRenderer&>(**made);
    const auto p = titled(wav);
    std::vector<core::RgbaImage> rendered;
    for (std::int64_t f = 0; f < kFrames; ++f) {
        auto img = renderer.render_export_frame(p, {f, kRate});
        if (!img) {
            state.SkipWithError(img.error().message().c_str());
            return;
        }
        rendered.push_back(std::move(*img));
    }
    const std::string bitrate = std::to_string(encoder::bit_rate(kWidth, kHeight, kRate.num, kRate.den));
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto n = render::export_::run_export(renderer, p, dir / "ours.mp4", {kWidth, kHeight, kRate},
                                             [](std::uint64_t, std::uint64_t) { return true; });
        ours += seconds_since(start);
        if (!n) {
            state.SkipWithError(n.error().message().c_str());
            return;
        }
        const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s 1920x1080 -r 30 -i - -i '" +
                                wav.string() + "' -c:v libx264 -preset medium -b:v " + bitrate +
                                " -pix_fmt yuv420p -c:a aac -b:a 128k '" + (dir / "theirs.mp4").string() + "'";
        start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(cmd.c_str(), "w");
        for (const auto& img : rendered) std::fwrite(img.data.data(), 1, img.data.size(), pipe);
        ::pclose(pipe);
        theirs += seconds_since(start);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["fps"] = static_cast<double>(kFrames) * iterations / ours;
    state.counters["ffmpeg_fps"] = static_cast<double>(kFrames) * iterations / theirs;
    state.counters["ratio_vs_ffmpeg"] = ours / theirs;
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Export1080pRendered)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Export1080p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
