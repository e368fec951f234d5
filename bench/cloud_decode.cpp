// Decoding a large catalogue reply: 10,000 entries with every field and one
// key the decoder skips (about 4.5 MB, made here) through
// `decode_catalog_response`, against `parse_json` building the generic tree
// of the same bytes in the same run. Both run in every iteration, ours
// first, so that machine load weighs on both alike;
// "ratio_to_tree" is the decoder's time over the tree parser's (below 1 when
// the decoder is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "tarvine/cloud/decode.hpp"
#include "tarvine/models/persist/json_parser.hpp"

namespace {

const std::string& catalogue() {
    static const std::string text = [] {
        static constexpr const char* kKinds[] = {"template", "text_preset", "sfx", "lut", "lottie", "skill"};
        std::string s = "{\"entries\":[";
        for (int i = 0; i < 10'000; ++i) {
            if (i > 0) s += ',';
            s += fmt::format(
                R"({{"id":"asset-{0:06}","kind":"{1}","name":"Asset number {0}","category":"Category {2}",)"
                R"("tags":["warm","film","tag-{2}","look"],"file_url":"https://cdn.test/f/{0:06}/asset.bin",)"
                R"("preview_url":"https://cdn.test/p/{0:06}.jpg","size_bytes":{3},)"
                R"("checksum_sha256":"{4:064x}","min_schema_version":2,"author":"Studio {2}","license":"CC-BY-4.0",)"
                R"("duration_seconds":{5},"slot_count":{6},"rev":[{0},{2}]}})",
                i, kKinds[i % 6], i % 17, 1'000'000 + i * 37, i, 1.5 + i % 60, i % 5);
        }
        s += "]}";
        return s;
    }();
    return text;
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_DecodeCatalogue(benchmark::State& state) {
    const std::string& text = catalogue();
    if (auto check = tarvine::cloud::decode_catalog_response(text); !check || check->entries.size() != 10'000) {
        state.SkipWithError("the catalogue does not decode");
        return;
    }
    double ours = 0;
    double tree = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto r = tarvine::cloud::decode_catalog_response(text);
        benchmark::DoNotOptimize(r);
        const double ms = ms_since(t0);
        ours += ms;
        state.SetIterationTime(ms * 1e-3);
        t0 = Clock::now();
        auto v = tarvine::models::persist::parse_json(text);
        benchmark::DoNotOptimize(v);
        tree += ms_since(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(n * static_cast<double>(text.size())));
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["decode_ms"] = ours / n;
    state.counters["tree_ms"] = tree / n;
    state.counters["ratio_to_tree"] = ours / tree;
}
BENCHMARK(BM_DecodeCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
