// The keyframe lane samplers the inspector and the canvas call on every
// playhead move: a clip row's transform at a frame with 30 keyframes on each
// of the five transform lanes, as a ratio to sampling the model's five
// parameters of the same clip directly (measured right after, in the same
// run); and every keyframed frame of a row with 43 lanes of 20 keyframes.
// (Counters are in Google Benchmark's inverted rate form: "us_per_call=3.1u"
// is 3.1 microseconds, "ratio=1.4s" a plain 1.4.)
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <vector>

#include "tarvine/models/transform.hpp"
#include "timeline/keyframe_rows.hpp"
#include "timeline/lane_samplers.hpp"

namespace tu = tarvine::desktop::timeline_ui;
namespace models = tarvine::models;

namespace {

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr std::int32_t kStart = 1000;
constexpr std::int32_t kDuration = 3000;
constexpr int kKeys = 30;

models::Easing easing_of(int i) {
    switch (i % 4) {
        case 0: return models::Easing::linear();
        case 1: return models::Easing::ease_in_out();
        case 2: return *models::Easing::named("snappy");
        default: return models::Easing::bezier(0.3F, 0.1F, 0.7F, 0.9F);
    }
}

const models::AnimatedTransform& transform() {
    static const models::AnimatedTransform t = [] {
        models::AnimatedTransform out;
        std::vector<models::Keyframe<models::Vec2>> position;
        std::vector<models::Keyframe<models::Vec2>> anchor;
        std::vector<models::Keyframe<models::Scale2>> scale;
        std::vector<models::Keyframe<float>> rotation;
        std::vector<models::Keyframe<float>> opacity;
        for (int i = 0; i < kKeys; ++i) {
            const std::int64_t tick = i * (kDuration / kKeys);
            const float f = static_cast<float>(i);
            const models::SpatialTangents curve{{0.05F, 0.02F}, {-0.05F, -0.02F}};
            position.push_back({tick, {0.01F * f, -0.01F * f}, easing_of(i), curve});
            anchor.push_back({tick, {0.5F, 0.4F + 0.01F * f}, easing_of(i + 1), {}});
            scale.push_back({tick, {1.0F + 0.1F * f, 1.0F + 0.05F * f}, easing_of(i + 2), {}});
            rotation.push_back({tick, 3.0F * f, easing_of(i + 3), {}});
            opacity.push_back({tick, (i % 2) != 0 ? 1.0F : 0.5F, easing_of(i), {}});
        }
        out.position = models::Param<models::Vec2>::keyframed(std::move(position));
        out.anchor_point = models::Param<models::Vec2>::keyframed(std::move(anchor));
        out.scale = models::Param<models::Scale2>::keyframed(std::move(scale));
        out.rotation = models::Param<float>::keyframed(std::move(rotation));
        out.opacity = models::Param<float>::keyframed(std::move(opacity));
        return out;
    }();
    return t;
}

const tu::ClipRow& transform_row() {
    static const tu::ClipRow r = [] {
        tu::ClipRow out;
        out.start_frame = kStart;
        out.timing.duration = kDuration;
        const auto& t = transform();
        out.position_keys = tu::keyframe_marks(t.position, kStart);
        out.anchor_keys = tu::keyframe_marks(t.anchor_point, kStart);
        out.scale_keys = tu::keyframe_marks(t.scale, kStart);
        out.rotation_keys = tu::keyframe_marks(t.rotation, kStart);
        out.opacity_keys = tu::keyframe_marks(t.opacity, kStart);
        return out;
    }();
    return r;
}

// Frames spread over the clip in a scattered order, as scrubbing gives them.
std::int32_t frame_at(std::int64_t i) { return kStart + static_cast<std::int32_t>((i * 7919) % kDuration); }

double reference_seconds() {
    const auto& t = transform();
    constexpr int kRounds = 200000;
    const double t0 = cpu_seconds();
    for (int i = 0; i < kRounds; ++i) {
        benchmark::DoNotOptimize(t.sample_tick(frame_at(i) - kStart));
    }
    return (cpu_seconds() - t0) / kRounds;
}

void BM_TransformAt(benchmark::State& state) {
    const auto& row = transform_row();
    std::int64_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tu::clip_row_transform_at(row, frame_at(i++)));
    }
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double reference = reference_seconds();
    state.counters["ratio"] = benchmark::Counter(static_cast<double>(state.iterations()) * reference,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransformAt);

void BM_KeyframeFrames(benchmark::State& state) {
    static const tu::ClipRow row = [] {
        tu::ClipRow out;
        int lane_index = 0;
        for (const tu::LaneEntry& e : tu::kKeyframeLanes) {
            if (!e.visual) continue;
            for (int k = 0; k < 20; ++k) {
                tu::KeyframeMark m;
                m.frame = kStart + k * 37 + lane_index * 5;
                (out.*(e.lane)).push_back(m);
            }
            ++lane_index;
        }
        return out;
    }();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tu::clip_row_keyframe_frames(row));
    }
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyframeFrames);

}  // namespace

BENCHMARK_MAIN();
