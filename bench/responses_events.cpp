// Decoding a Responses stream's events: parse_responses_event over 20,000
// recorded payloads (text deltas, argument fragments, item events and one
// large completed envelope), next to parse_json of the same payloads alone
// ("ratio_to_parse_json").
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tarvine/ai/providers/responses_events.hpp"

namespace {

namespace ai = tarvine::ai;

const std::vector<std::string>& payloads() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        ai::Json output = ai::Json::array();
        for (int i = 0; i < 20'000 - 1; ++i) {
            ai::Json e;
            switch (i % 5) {
                case 0:
                case 1:
                    e = {{"type", "response.output_text.delta"}, {"item_id", "msg_1"}, {"output_index", 1},
                         {"content_index", 0}, {"delta", "Trimming the clip now, " + std::to_string(i)}};
                    break;
                case 2:
                    e = {{"type", "response.function_call_arguments.delta"}, {"item_id", "fc_1"},
                         {"output_index", 2}, {"delta", "{\"clip\":" + std::to_string(i) + ",\"at\":"}};
                    break;
                case 3:
                    e = {{"type", "response.reasoning_summary_text.delta"}, {"item_id", "rs_1"},
                         {"output_index", 0}, {"summary_index", 0}, {"delta", "Looking at the timeline"}};
                    break;
                default:
                    e = {{"type", "response.output_item.done"},
                         {"output_index", 2},
                         {"item", ai::Json{{"type", "function_call"}, {"id", "fc_1"}, {"call_id", "call_1"},
                                           {"name", "trim_clip"}, {"arguments", "{\"clip\":3,\"at\":1.5}"}}}};
                    if (output.size() < 400) output.push_back(e["item"]);
                    break;
            }
            out.push_back(ai::write_compact(e));
        }
        output.push_back(ai::Json{{"type", "reasoning"}, {"encrypted_content", std::string(200'000, 'Q')}});
        out.push_back(ai::write_compact(
            ai::Json{{"type", "response.completed"}, {"response", ai::Json{{"id", "resp_1"}, {"output", output}}}}));
        return out;
    }();
    return all;
}

void parse_only() {
    for (const auto& p : payloads()) benchmark::DoNotOptimize(ai::parse_json(p));
}

double parse_seconds() {
    static const double s = [] {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < 5; ++r) parse_only();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
    }();
    return s;
}

void BM_ParseJsonOnly(benchmark::State& state) {
    for (auto _ : state) parse_only();
}

void BM_ParseResponsesEvents(benchmark::State& state) {
    parse_seconds();
    for (auto _ : state) {
        for (const auto& p : payloads()) {
            auto e = ai::parse_responses_event(p);
            if (!e) std::abort();
            benchmark::DoNotOptimize(e);
        }
    }
    state.counters["ratio_to_parse_json"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * parse_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseResponsesEvents)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
