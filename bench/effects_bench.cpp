// The compositor's full-screen passes and the path raster cache, each next to
// a reference measured in the same run. Ratios are plain numbers shown in
// Google Benchmark's inverted-rate form ("ratio_x=1.4s" is 1.4). Without a
// GPU the loader falls back to lavapipe; pin it with VK_ICD_FILENAMES to
// compare runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "tarvine/compositor/compositor.hpp"
#include "tarvine/compositor/lut.hpp"
#include "tarvine/shapes/path.hpp"

using namespace tarvine;

namespace {

constexpr std::uint32_t kW = 1920;
constexpr std::uint32_t kH = 1080;

class Sink final : public compositor::FrameTarget {
public:
    std::span<std::uint8_t> prepare(std::uint32_t w, std::uint32_t h) override {
        pixels.resize(std::size_t{w} * h * 4);
        return pixels;
    }
    std::vector<std::uint8_t> pixels;
};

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

// A 33-point table with a gentle curve on every channel.
compositor::LutData curve_table() {
    compositor::LutData t;
    t.size = 33;
    for (std::uint32_t b = 0; b < 33; ++b) {
        for (std::uint32_t g = 0; g < 33; ++g) {
            for (std::uint32_t r = 0; r < 33; ++r) {
                for (std::uint32_t v : {r, g, b}) {
                    const float x = static_cast<float>(v) / 32.0F;
                    t.values.push_back(x * x * (3.0F - 2.0F * x));
                }
            }
        }
    }
    return t;
}

// A canvas pass with a LUT (canvas copy, LUT program, copy back) against the
// same pass with a neutral grade in place of the LUT, over a full-canvas solid.
void BM_LutCanvasPass(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    const compositor::CanvasSpec canvas{kW, kH, {0, 0, 0, 255}};
    compositor::CompositorLayer solid;
    solid.source = compositor::source::Solid{{200, 120, 40, 255}};
    solid.placement = {kW / 2.0F, kH / 2.0F, static_cast<float>(kW), static_cast<float>(kH), 0, 1};
    const compositor::LutData table = curve_table();
    compositor::item::CanvasPass lut_pass;
    lut_pass.lut = compositor::LutRef{"bench.cube", &table, 1.0F};
    compositor::item::CanvasPass grade_pass;
    grade_pass.grade = compositor::GradeValues{};
    const std::vector<compositor::CompositorItem> with_lut{compositor::item::Layer{&solid}, lut_pass};
    const std::vector<compositor::CompositorItem> with_grade{compositor::item::Layer{&solid}, grade_pass};
    Sink sink;
    const double grade_ms = mean_ms(10, [&] { (void)comp->render_frame(canvas, with_grade, sink); });
    (void)comp->render_frame(canvas, with_lut, sink);  // slots, uploads and first use outside the timing
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, with_lut, sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["grade_pass_ms"] = grade_ms;
    report(state, "ratio_to_grade_pass", grade_ms);
    state.SetLabel(comp->device_name());
}

// A crossfade between two full-canvas solids against the two solids drawn
// straight onto the canvas.
void BM_Crossfade(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    const compositor::CanvasSpec canvas{kW, kH, {0, 0, 0, 255}};
    compositor::CompositorLayer a;
    a.source = compositor::source::Solid{{255, 0, 0, 255}};
    a.placement = {kW / 2.0F, kH / 2.0F, static_cast<float>(kW), static_cast<float>(kH), 0, 1};
    compositor::CompositorLayer b = a;
    b.source = compositor::source::Solid{{0, 0, 255, 255}};
    const std::vector<compositor::CompositorItem> plain{compositor::item::Layer{&a}, compositor::item::Layer{&b}};
    const std::vector<compositor::CompositorItem> mixed{compositor::item::Transition{&a, &b, "crossfade", 0.5F}};
    Sink sink;
    const double plain_ms = mean_ms(10, [&] { (void)comp->render_frame(canvas, plain, sink); });
    (void)comp->render_frame(canvas, mixed, sink);  // slots, uploads and first use outside the timing
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, mixed, sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["two_layers_ms"] = plain_ms;
    report(state, "ratio_to_two_layers", plain_ms);
}

compositor::CompositorLayer full_layer(std::uint32_t w, std::uint32_t h, compositor::Rgba8 colour) {
    compositor::CompositorLayer l;
    l.source = compositor::source::Solid{colour};
    l.placement = {w / 2.0F, h / 2.0F, static_cast<float>(w), static_cast<float>(h), 0, 1};
    return l;
}

// A layer blurred at radius 16 (33 taps each way) against the same layer
// through a one-fetch effect (pixelate at 1.5 px cells), at the size given.
void BM_Blur16(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    const auto w = static_cast<std::uint32_t>(state.range(0));
    const auto h = static_cast<std::uint32_t>(state.range(1));
    const compositor::CanvasSpec canvas{w, h, {0, 0, 0, 255}};
    compositor::CompositorLayer blurred = full_layer(w, h, {200, 120, 40, 255});
    blurred.placement.width *= 0.5F;
    compositor::CompositorLayer one_fetch = blurred;
    blurred.effects = {{"gaussian_blur", {16.0F}}};
    one_fetch.effects = {{"pixelate", {1.5F}}};
    const std::vector<compositor::CompositorItem> blur_items{compositor::item::Layer{&blurred}};
    const std::vector<compositor::CompositorItem> ref_items{compositor::item::Layer{&one_fetch}};
    Sink sink;
    const double ref_ms = mean_ms(10, [&] { (void)comp->render_frame(canvas, ref_items, sink); });
    (void)comp->render_frame(canvas, blur_items, sink);  // slots, uploads and first use outside the timing
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, blur_items, sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["one_fetch_ms"] = ref_ms;
    report(state, "ratio_to_one_fetch", ref_ms);
}

// A 960x540 preview of three offscreen layers (a blurred clip, a shape with
// a soft drop shadow, a multiply layer) against clear and readback alone.
void BM_ThreeOffscreenLayers(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    constexpr std::uint32_t w = 960;
    constexpr std::uint32_t h = 540;
    const compositor::CanvasSpec canvas{w, h, {0, 0, 0, 255}};
    compositor::CompositorLayer blurred = full_layer(w, h, {200, 120, 40, 255});
    blurred.effects = {{"gaussian_blur", {8.0F}}};
    compositor::CompositorLayer shape;
    shape.source = compositor::source::Sdf{std::nullopt, compositor::SdfShape{compositor::SdfKind::Ellipse, 0, 0, 0},
                                           {200.0F, 100.0F}, {40, 120, 200, 255}};
    shape.placement = {w / 2.0F, h / 2.0F, 404.0F, 204.0F, 0, 1};
    shape.shadow = {true, 12.0F, 12.0F, {0, 0, 0, 160}, 10.0F};
    compositor::CompositorLayer multiplied = full_layer(w, h, {128, 200, 255, 255});
    multiplied.blend_mode = 2;
    const std::vector<compositor::CompositorItem> items{compositor::item::Layer{&blurred},
                                                        compositor::item::Layer{&shape},
                                                        compositor::item::Layer{&multiplied}};
    Sink sink;
    const double clear_ms = mean_ms(10, [&] { (void)comp->render_frame(canvas, {}, sink); });
    (void)comp->render_frame(canvas, items, sink);  // slots, uploads and first use outside the timing
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, items, sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["clear_readback_ms"] = clear_ms;
    report(state, "ratio_to_clear_readback", clear_ms);
}

// Motion blur at 16 samples against the layer drawn once, at 1080p.
void BM_MotionBlur16(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    const compositor::CanvasSpec canvas{kW, kH, {0, 0, 0, 255}};
    compositor::CompositorLayer plain = full_layer(kW, kH, {200, 120, 40, 255});
    plain.placement.width *= 0.5F;
    compositor::CompositorLayer blurred = plain;
    for (int i = 0; i < 16; ++i) {
        compositor::LayerPlacement p = plain.placement;
        p.center_x += static_cast<float>(i) * 4.0F;
        blurred.instances.push_back(p);
    }
    const std::vector<compositor::CompositorItem> plain_items{compositor::item::Layer{&plain}};
    const std::vector<compositor::CompositorItem> blur_items{compositor::item::Layer{&blurred}};
    Sink sink;
    const double plain_ms = mean_ms(10, [&] { (void)comp->render_frame(canvas, plain_items, sink); });
    (void)comp->render_frame(canvas, blur_items, sink);  // slots, uploads and first use outside the timing
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, blur_items, sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["one_draw_ms"] = plain_ms;
    report(state, "ratio_to_one_draw", plain_ms);
}

// Rasterising a curved, stroked and filled path (a cache miss) against
// finding it in the cache.
void BM_PathRasterMiss(benchmark::State& state) {
    std::vector<shapes::PathNode> nodes;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 0.5235988F;
        const float x = 300.0F * std::cos(a);
        const float y = 300.0F * std::sin(a);
        nodes.push_back({x, y, x - 60.0F * std::sin(a), y + 60.0F * std::cos(a), x + 60.0F * std::sin(a),
                         y - 60.0F * std::cos(a)});
    }
    const shapes::ShapePaint paint{true, {255, 255, 255, 255}, 8.0F, true, {40, 120, 200, 255}};
    shapes::ShapeCache warm;
    (void)shapes::path::render_shape(warm, nodes, true, paint, 1.0F);
    const double hit_ms = mean_ms(50, [&] {
        auto img = shapes::path::render_shape(warm, nodes, true, paint, 1.0F);
        benchmark::DoNotOptimize(img.data.data());
    });
    float scale = 1.0F;
    shapes::ShapeCache cache;
    for (auto _ : state) {
        scale = std::nextafter(scale, 2.0F);  // a new key every time
        auto img = shapes::path::render_shape(cache, nodes, true, paint, scale);
        benchmark::DoNotOptimize(img.data.data());
    }
    state.counters["cache_hit_ms"] = hit_ms;
    report(state, "ratio_to_cache_hit", hit_ms);
}

}  // namespace

BENCHMARK(BM_LutCanvasPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crossfade)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur16)->Args({1920, 1080})->Args({960, 540})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreeOffscreenLayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathRasterMiss)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
