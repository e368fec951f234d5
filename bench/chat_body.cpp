// The Chat Completions request body of a long conversation with images: a
// 200-message conversation holding 25 images of 1 MiB built and written as
// compact text, next to Base64 of those 25 MiB alone ("ratio_to_base64").
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tarvine/ai/base64.hpp"
#include "tarvine/ai/providers/openai_compat.hpp"

namespace {

namespace ai = tarvine::ai;

struct Conversation {
    std::vector<ai::ConversationMessage> messages;
    std::vector<ai::ImageBytes> images;
};

const Conversation& conversation() {
    static const Conversation c = [] {
        Conversation out;
        for (int i = 0; i < 25; ++i) {
            std::vector<std::uint8_t> bytes(1 << 20);
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 31 + i);
            out.images.push_back(ai::make_image_bytes(std::move(bytes)));
        }
        out.messages.push_back(ai::message::System{std::string(4000, 's')});
        int image = 0;
        for (int i = 1; i < 200; ++i) {
            if (i % 4 == 1) {
                out.messages.push_back(ai::message::User{"Trim the clip " + std::to_string(i), {}});
            } else if (i % 4 == 2) {
                out.messages.push_back(ai::message::Assistant{
                    "", {ai::ToolCall{"call_" + std::to_string(i), "trim_clip", ai::Json{{"clip", i}, {"at", 1.5}}}}});
            } else if (i % 4 == 3) {
                ai::message::ToolResult r{"call_" + std::to_string(i - 1), "Trimmed the clip.", {}};
                if (image < 25) r.images.push_back(ai::ImageAttachment{"image/png", "frame", out.images[image++]});
                out.messages.push_back(std::move(r));
            } else {
                out.messages.push_back(ai::message::Assistant{"Done: the clip now ends at 1.5 s.", {}});
            }
        }
        return out;
    }();
    return c;
}

void base64_only() {
    for (const auto& img : conversation().images) benchmark::DoNotOptimize(ai::base64_encode(*img));
}

double base64_seconds() {
    static const double s = [] {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < 5; ++r) base64_only();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 5;
    }();
    return s;
}

void BM_Base64Only(benchmark::State& state) {
    for (auto _ : state) base64_only();
}

void BM_ChatBody(benchmark::State& state) {
    auto client = ai::ChatCompletionsClient::create("http://127.0.0.1:1", "model", std::nullopt, {});
    const auto& c = conversation();
    base64_seconds();
    for (auto _ : state) benchmark::DoNotOptimize(ai::write_compact(ai::chat_completions_body(client, {c.messages, {}})));
    state.counters["ratio_to_base64"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * base64_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Base64Only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatBody)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
