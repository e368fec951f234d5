// The preview worker under 30 fps playback with renders that take 25, 40 and
// 80 ms, next to a consumer that renders every request in order, measured in
// the same run. Counters: the worker's delivered fps, its ratio to the
// every-request consumer ("ratio_fps_to_every_request") and to the fps the
// render time allows ("ratio_fps_to_achievable", target >= 0.9), the share of
// frames rendered as seeks and the settle renders after playback stops.
//
// The frame cache: a hit, and an insert that evicts among ~16k tiny frames,
// each against the same operation on a plain unordered_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "preview_worker/frame_cache.hpp"
#include "preview_worker/worker_loop.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"

namespace {

namespace pw = tarvine::desktop::preview_worker;
namespace engine = tarvine::engine;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPeriod = std::chrono::microseconds(33'333);
constexpr int kRequests = 90;  // three seconds of playback

class TimedTarget final : public pw::FrameTarget {
public:
    pw::PostResult show_frame(pw::Frame) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(Clock::now());
        return {};
    }
    pw::PostResult refresh_frame(tarvine::core::RgbaImage, bool) override { return {}; }
    pw::PostResult leave_sprite_mode() override { return {}; }
    std::vector<Clock::time_point> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    std::mutex mutex_;
    std::vector<Clock::time_point> shown_;
};

struct Run {
    double delivered_fps = 0;
    double seek_share = 0;
    double settle_renders = 0;
    double renders_per_shown = 0;
};

// Sends kRequests frame requests at 30 fps, then waits for the settle.
template <class Send>
Clock::time_point play(Send send) {
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        std::this_thread::sleep_until(start + i * kPeriod);
        send(i);
    }
    return Clock::now();
}

double seconds_of_playback() { return std::chrono::duration<double>(kRequests * kPeriod).count(); }

Run run_worker(std::chrono::milliseconds render) {
    auto log = std::make_shared<engine::fakes::RendererLog>();
    log->render_delay = render;
    auto target = std::make_shared<TimedTarget>();
    pw::WorkerOptions options;
    options.renderer_factory = engine::fakes::RecordingRenderer::factory(log);
    Clock::time_point last;
    {
        auto spawned = pw::spawn(pw::WorkerLinks{}, target, std::move(options));
        if (!spawned) throw std::runtime_error(spawned.error());
        (void)spawned->handle.send(pw::command::SetViewport{640, 360});
        last = play([&](int i) { (void)spawned->handle.send(pw::command::FrameRequest{i}); });
        std::this_thread::sleep_for(render * 2 + 400ms);
    }  // joined
    const auto shown = target->shown();
    const auto settle_from = last + render + 200ms;
    const auto delivered = std::count_if(shown.begin(), shown.end(), [&](auto t) { return t < settle_from; });
    Run r;
    r.delivered_fps = static_cast<double>(delivered - 1) / seconds_of_playback();  // minus the viewport's frame
    r.settle_renders = static_cast<double>(static_cast<long>(shown.size()) - delivered);
    r.seek_share = static_cast<double>(log->count("render_cached_frame seek")) / static_cast<double>(shown.size());
    r.renders_per_shown = static_cast<double>(log->count("render_cached_frame seek") + log->count("render_cached_frame")) /
                          static_cast<double>(shown.size());
    return r;
}

// The same stream rendered request by request.
double run_every_request(std::chrono::milliseconds render) {
    auto log = std::make_shared<engine::fakes::RendererLog>();
    log->render_delay = render;
    engine::fakes::RecordingRenderer renderer(log);
    auto project = tarvine::models::Project::make("bench", {24, 1});
    auto [tx, rx] = tarvine::core::unbounded_channel<int>();
    std::vector<Clock::time_point> shown;
    std::jthread consumer([&, rx = std::move(rx)]() mutable {
        while (auto tick = rx.recv()) {
            engine::ImageSink sink;
            (void)renderer.render_cached_frame(*project, {*tick, {24, 1}}, 640, 384, {}, false, sink);
            shown.push_back(Clock::now());
        }
    });
    const auto last = play([&](int i) { (void)tx.send(i); });
    { auto done = std::move(tx); }
    consumer.join();
    const auto until = last + render + 200ms;
    const auto delivered = std::count_if(shown.begin(), shown.end(), [&](auto t) { return t < until; });
    return static_cast<double>(delivered) / seconds_of_playback();
}

void BM_PlaybackDrain(benchmark::State& state) {
    const std::chrono::milliseconds render(state.range(0));
    Run worker;
    double every = 0;
    for (auto _ : state) {
        worker = run_worker(render);
        every = run_every_request(render);
    }
    const double achievable = std::min(30.0, 1000.0 / static_cast<double>(render.count()));
    state.counters["delivered_fps"] = worker.delivered_fps;
    state.counters["every_request_fps"] = every;
    state.counters["ratio_fps_to_every_request"] = worker.delivered_fps / every;
    state.counters["ratio_fps_to_achievable"] = worker.delivered_fps / achievable;
    state.counters["seek_share"] = worker.seek_share;
    state.counters["settle_renders"] = worker.settle_renders;
    state.counters["renders_per_shown"] = worker.renders_per_shown;
}
BENCHMARK(BM_PlaybackDrain)->Arg(25)->Arg(40)->Arg(80)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int kTiny = 16'384;

pw::Frame tiny() {
    return std::make_shared<const tarvine::core::RgbaImage>(tarvine::core::RgbaImage::make(1, 1));
}

pw::FrameKey key(std::int64_t tick) { return pw::FrameKey{tick, 1, pw::Bound{640, 360}}; }

template <class F>
double ns_per_op(int n, F f) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) f(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / n;
}

void BM_FrameCacheHit(benchmark::State& state) {
    pw::FrameCache cache;
    std::unordered_map<pw::FrameKey, pw::Frame, pw::FrameKeyHash> plain;
    const auto frame = tiny();
    for (int i = 0; i < kTiny; ++i) {
        cache.insert(key(i), frame);
        plain.emplace(key(i), frame);
    }
    double hit = 0;
    double find = 0;
    for (auto _ : state) {
        hit = ns_per_op(1'000'000, [&](int i) { benchmark::DoNotOptimize(cache.get(key(i % kTiny))); });
        find = ns_per_op(1'000'000, [&](int i) { benchmark::DoNotOptimize(plain.find(key(i % kTiny))); });
    }
    state.counters["hit_ns"] = hit;
    state.counters["hit_ms"] = hit / 1e6;
    state.counters["ratio_hit_to_map_find"] = hit / find;
}
BENCHMARK(BM_FrameCacheHit)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FrameCacheEvictingInsert(benchmark::State& state) {
    // Room for exactly kTiny one-pixel frames: every insert evicts one.
    pw::FrameCache cache(kTiny * 4);
    std::unordered_map<pw::FrameKey, pw::Frame, pw::FrameKeyHash> plain;
    const auto frame = tiny();
    for (int i = 0; i < kTiny; ++i) {
        cache.insert(key(i), frame);
        plain.emplace(key(i), frame);
    }
    double insert = 0;
    double map_insert = 0;
    for (auto _ : state) {
        insert = ns_per_op(1'000'000, [&](int i) { cache.insert(key(kTiny + i), frame); });
        map_insert = ns_per_op(1'000'000, [&](int i) {
            plain.emplace(key(kTiny + i), frame);
            plain.erase(key(i));
        });
    }
    state.counters["insert_ns"] = insert;
    state.counters["entries"] = static_cast<double>(cache.counts().entries);
    state.counters["ratio_insert_to_map_insert_erase"] = insert / map_insert;
}
BENCHMARK(BM_FrameCacheEvictingInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
