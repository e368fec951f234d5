// The compositor's main road at 1080p: one CPU NV12 layer uploaded,
// composited and read back, next to a clear plus readback alone and a
// memcpy of one RGBA frame (8.3 MB), measured in the same run; and the
// encoder's RGBA to NV12 conversion next to libswscale on the same buffer,
// one thread. Ratios are plain numbers shown in Google Benchmark's
// inverted-rate form ("ratio_x=1.4s" is 1.4). Without a GPU the loader
// falls back to lavapipe; pin it with VK_ICD_FILENAMES to compare runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "tarvine/compositor/compositor.hpp"
#include "tarvine/decoder/frame.hpp"
#include "tarvine/encoder/yuv.hpp"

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

// Mean milliseconds of `f` over `n` runs after one warm-up run.
double mean_ms(int n, const std::function<void()>& f) {
    f();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        f();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n;
}

decoder::DecodedFrame nv12_frame() {
    decoder::DecodedFrame f;
    f.pixel_format = decoder::PixelFormat::Nv12;
    f.coded_width = kW;
    f.coded_height = kH;
    f.visible = {0, 0, kW, kH};
    std::vector<std::uint8_t> y(std::size_t{kW} * kH);
    for (std::size_t i = 0; i < y.size(); ++i) {
        y[i] = static_cast<std::uint8_t>(16 + i % 219);
    }
    f.storage = std::vector<decoder::Plane>{{std::move(y), kW, kH},
                                            {std::vector<std::uint8_t>(std::size_t{kW} * kH / 2, 128), kW, kH / 2}};
    return f;
}

void report(benchmark::State& state, const char* name, double reference_ms) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()) * reference_ms * 1e-3,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Nv12LayerFrame(benchmark::State& state) {
    auto comp = compositor::Compositor::create();
    if (!comp) {
        state.SkipWithError(comp.error().message().c_str());
        return;
    }
    const compositor::CanvasSpec canvas{kW, kH, {0, 0, 0, 255}};
    const decoder::DecodedFrame frame = nv12_frame();
    compositor::CompositorLayer layer;
    layer.source = compositor::source::Yuv{&frame};
    layer.placement = {kW / 2.0F, kH / 2.0F, static_cast<float>(kW), static_cast<float>(kH), 0, 1};
    const compositor::CompositorItem item = compositor::item::Layer{&layer};
    Sink sink;

    const double clear_ms = mean_ms(20, [&] { (void)comp->render_frame(canvas, {}, sink); });
    std::vector<std::uint8_t> src(std::size_t{kW} * kH * 4, 7);
    std::vector<std::uint8_t> dst(src.size());
    const double memcpy_ms = mean_ms(20, [&] {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
    });
    for (auto _ : state) {
        auto r = comp->render_frame(canvas, std::span(&item, 1), sink);
        benchmark::DoNotOptimize(r);
    }
    state.counters["clear_readback_ms"] = clear_ms;
    state.counters["memcpy_ms"] = memcpy_ms;
    report(state, "ratio_to_clear_readback", clear_ms);
    report(state, "ratio_to_memcpy", memcpy_ms);
    state.SetLabel(comp->device_name());
}

void BM_RgbaToNv12(benchmark::State& state) {
    std::vector<std::uint8_t> rgba(std::size_t{kW} * kH * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<std::uint8_t>(i * 31 % 251);
    }
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_RGBA, kW, kH, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    std::vector<std::uint8_t> out(std::size_t{kW} * kH * 3 / 2);
    const double sws_ms = mean_ms(20, [&] {
        const std::uint8_t* src[4] = {rgba.data(), nullptr, nullptr, nullptr};
        const int src_stride[4] = {static_cast<int>(kW * 4), 0, 0, 0};
        std::uint8_t* dst[4] = {out.data(), out.data() + std::size_t{kW} * kH, nullptr, nullptr};
        const int dst_stride[4] = {static_cast<int>(kW), static_cast<int>(kW), 0, 0};
        sws_scale(sws, src, src_stride, 0, kH, dst, dst_stride);
        benchmark::DoNotOptimize(out.data());
    });
    sws_freeContext(sws);
    for (auto _ : state) {
        auto nv12 = encoder::yuv::rgba_to_nv12(rgba, kW, kH, std::size_t{kW} * 4, true);
        benchmark::DoNotOptimize(nv12.data());
    }
    state.counters["sws_scale_ms"] = sws_ms;
    report(state, "ratio_to_sws_scale", sws_ms);
}

}  // namespace

BENCHMARK(BM_Nv12LayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbaToNv12)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
