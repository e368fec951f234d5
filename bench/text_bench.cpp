// A 60-character title with a stroke of 8 px and a blurred shadow, set in the
// machine's sans-serif face: its finished raster on a cache miss and on a hit
// (the hit next to a memcpy of the same bytes), and one exported 1080p frame
// of the title animated per character next to the same title drawn as one
// raster, both through the real renderer (lavapipe when there is no GPU).
// Ratios are plain numbers in Google Benchmark's inverted-rate form
// ("ratio_x=1.4s" is 1.4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "tarvine/models/project.hpp"
#include "tarvine/render/export.hpp"
#include "tarvine/render/renderer.hpp"
#include "tarvine/text/text_request.hpp"
#include "tarvine/text/text_system.hpp"

using namespace tarvine;

namespace {

constexpr core::Rational kRate{30, 1};
const char* const kTitle = "The quick brown fox jumps over the lazy dog, twice: 0123456!";  // 60 characters

text::TextRenderParams title_params() {
    text::TextRenderParams p;
    p.font_size = 72.0F;
    p.line_height = 86.0F;
    p.stroke = text::TextStrokeParams{0xFF000000U, 8.0F};
    p.shadow = text::TextShadowParams{0xC0000000U, 0.1F, 6.0F};
    return p;
}

double mean_ms(int n, const std::function<void()>& f) {
    f();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        f();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;
}

void report(benchmark::State& state, const char* name, double reference_ms) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * reference_ms * 1e-3,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TitleRasterMiss(benchmark::State& state) {
    text::TextSystem system;
    text::TextRenderParams p = title_params();
    std::uint32_t n = 0;
    const double hit_ms = mean_ms(50, [&] { benchmark::DoNotOptimize(text::render_text_layer(system, kTitle, p)); });
    for (auto _ : state) {
        // A new shadow colour misses the raster cache; the layout is shared.
        p.shadow->rgba = 0xC0000000U | (++n & 0xFFFFFFU);
        benchmark::DoNotOptimize(text::render_text_layer(system, kTitle, p));
    }
    state.counters["hit_ms"] = hit_ms;
    report(state, "ratio_to_hit", hit_ms);
}

void BM_TitleRasterHit(benchmark::State& state) {
    text::TextSystem system;
    const text::TextRenderParams p = title_params();
    const core::RgbaImage img = text::render_text_layer(system, kTitle, p);
    std::vector<std::uint8_t> dst(img.data.size());
    const double memcpy_ms = mean_ms(200, [&] {
        std::memcpy(dst.data(), img.data.data(), img.data.size());
        benchmark::DoNotOptimize(dst.data());
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(text::render_text_layer(system, kTitle, p));
    }
    state.counters["memcpy_ms"] = memcpy_ms;
    state.counters["raster_mb"] = static_cast<double>(img.data.size()) / 1e6;
    report(state, "ratio_to_memcpy", memcpy_ms);
}

models::Project title_project(bool animated) {
    models::Project project = *models::Project::make("bench", kRate);
    const models::TrackId t = *models::TrackId::next();
    models::generator::Text g;
    g.content = kTitle;
    g.style.size = models::Param<float>{72.0F};
    g.style.stroke = models::TextStroke{models::Param<models::Rgba>{models::Rgba{0, 0, 0, 255}},
                                        models::Param<float>{8.0F}};
    g.style.shadow = models::TextShadow{models::Param<models::Rgba>{models::Rgba{0, 0, 0, 192}},
                                        models::Param<float>{0.1F}, models::Param<float>{6.0F}};
    models::Generator gen{g};
    (void)*project.timeline.push_track(models::Track::make(t, gen.track_kind(), "titles"));
    models::Clip c = models::Clip::make(*models::ClipId::next(), std::move(gen), {{0, kRate}, {600, kRate}});
    if (animated) {
        c.animation_combo = models::AnimationRef{"text_bounce", 1.0F, 1.0F, 1.0F};
    }
    (void)*project.timeline.insert_clip(t, std::move(c));
    return project;
}

void BM_AnimatedTitleFrame(benchmark::State& state) {
    auto made = render::make_renderer();
    if (!made) {
        state.SkipWithError(made.error().message().c_str());
        return;
    }
    auto& renderer = dynamic_cast<render::export_::ExportRenderer&>(**made);
    const models::Project plain = title_project(false);
    const models::Project animated = title_project(true);
    std::int64_t f = 0;
    const double raster_ms = mean_ms(30, [&] {
        auto img = renderer.render_export_frame(plain, {f++ % 600, kRate});
        benchmark::DoNotOptimize(img);
    });
    f = 0;
    for (auto _ : state) {
        auto img = renderer.render_export_frame(animated, {f++ % 600, kRate});
        if (!img) {
            state.SkipWithError(img.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(img);
    }
    state.counters["one_raster_ms"] = raster_ms;
    report(state, "ratio_to_one_raster", raster_ms);
}

}  // namespace

BENCHMARK(BM_TitleRasterMiss)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TitleRasterHit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AnimatedTitleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
