// The project file's JSON parser and pretty writer against nlohmann/json on
// the same bytes, in the same run: a synthetic project of a few megabytes
// (tracks of clips with keyframed parameters, pair lists, names, floats).
// Each case reports ms per document for both; "ratio_to_nlohmann" is our time
// divided by nlohmann's for the same job (parse, or pretty dump with two
// spaces of indent), below 1 when ours is faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tarvine/models/persist/json_parser.hpp"
#include "tarvine/models/persist/json_writer.hpp"

using namespace tarvine::models::persist;

namespace {

void write_keyframed(JsonWriter& w, std::string_view key, int n, float base) {
    w.key(key);
    w.begin_object();
    w.key("kf");
    w.begin_array();
    for (int k = 0; k < n; ++k) {
        w.element();
        w.begin_object();
        w.field_i64("t", k * 15);
        w.field_f32("v", base + static_cast<float>(k) * 0.37f);
        if (k % 3 == 1) w.field_string("e", "ease_in_out");
        w.end_object();
    }
    w.end_array();
    w.end_object();
}

const std::string& document() {
    static const std::string text = [] {
        JsonWriter w(1 << 20);
        w.begin_object();
        w.key("schema");
        w.begin_object();
        w.field_u32("version", 2);
        w.field_string("kind", "tarvine.project");
        w.end_object();
        w.field_u64("id", 1);
        w.field_string("name", "Synthetic benchmark project \xc3\xa9t\xc3\xa9");
        w.key("media");
        w.begin_array();
        for (int m = 0; m < 400; ++m) {
            w.element();
            w.begin_array();
            w.element();
            w.write_u64(static_cast<std::uint64_t>(m + 1));
            w.element();
            w.begin_object();
            w.field_u64("id", static_cast<std::uint64_t>(m + 1));
            w.field_path("path", "/home/user/Videos/holiday/clip_" + std::to_string(m) + ".mp4");
            w.field_u32("width", 1920);
            w.field_u32("height", 1080);
            w.field_bool("has_audio", m % 2 == 0);
            w.end_object();
            w.end_array();
        }
        w.end_array();
        w.key("tracks");
        w.begin_array();
        for (int t = 0; t < 40; ++t) {
            w.element();
            w.begin_object();
            w.field_u64("id", static_cast<std::uint64_t>(t + 1));
            w.field_string("kind", t % 4 == 0 ? "Audio" : "Video");
            w.field_string("name", "Track \"" + std::to_string(t) + "\"\twith tab");
            w.key("clips");
            w.begin_array();
            for (int c = 0; c < 60; ++c) {
                w.element();
                w.begin_object();
                w.field_u64("id", static_cast<std::uint64_t>(t * 1000 + c));
                w.field_i64("start", static_cast<std::int64_t>(c) * 90);
                w.field_i64("duration", 90);
                w.field_f32("speed", 1.0f + static_cast<float>(c % 7) * 0.125f);
                w.field_f32("opacity", 0.8f);
                write_keyframed(w, "position", 6, static_cast<float>(c) * 0.01f);
                write_keyframed(w, "scale", 3, 1.0f);
                const std::uint8_t rgba[] = {255, 128, static_cast<std::uint8_t>(c), 255};
                w.key("fill");
                w.write_u8_list(rgba);
                w.field_bool("reversed", false);
                w.end_object();
            }
            w.end_array();
            w.end_object();
        }
        w.end_array();
        w.end_object();
        return *std::move(w).finish();
    }();
    return text;
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both jobs run in every iteration, ours first then nlohmann's, so that a
// change of machine load weighs on both alike; the time reported is ours.
void report(benchmark::State& state, double ours_ms, double theirs_ms) {
    const double docs = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(docs * static_cast<double>(document().size())));
    state.counters["ours_ms"] = ours_ms / docs;
    state.counters["nlohmann_ms"] = theirs_ms / docs;
    state.counters["ratio_to_nlohmann"] = ours_ms / theirs_ms;
}

void BM_Parse(benchmark::State& state) {
    const std::string& text = document();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto v = parse_json(text);
        benchmark::DoNotOptimize(v);
        const double ms = ms_since(t0);
        ours += ms;
        state.SetIterationTime(ms * 1e-3);
        t0 = Clock::now();
        auto j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
        theirs += ms_since(t0);
    }
    report(state, ours, theirs);
}

void BM_WritePretty(benchmark::State& state) {
    const JsonValue tree = *parse_json(document());
    const nlohmann::json j = nlohmann::json::parse(document());
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        JsonWriter w;
        write_json_value(w, tree);
        auto s = std::move(w).finish();
        benchmark::DoNotOptimize(s);
        const double ms = ms_since(t0);
        ours += ms;
        state.SetIterationTime(ms * 1e-3);
        t0 = Clock::now();
        auto dumped = j.dump(2);
        benchmark::DoNotOptimize(dumped);
        theirs += ms_since(t0);
    }
    report(state, ours, theirs);
}

}  // namespace

BENCHMARK(BM_Parse)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePretty)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("document: %zu bytes\n", document().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
