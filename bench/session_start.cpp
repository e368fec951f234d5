// The engine session's start with 100 drafts in the drafts root, next to
// listing those drafts alone in the same run. "ratio_to_listing" is one
// start (audio output, thirteen worker threads, the preview worker's
// untitled engine, the inventory, the layout check) in units of one listing.
// The recording renderer leaves the GPU out; the Vulkan case adds the
// renderer's device start (lavapipe without a GPU).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QGuiApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <spdlog/spdlog.h>

#include "drafts/api.hpp"
#include "drafts/identity.hpp"
#include "engine_session/session.hpp"
#include "tarvine/engine/testing/recording_renderer.hpp"
#include "tarvine/jobs/registry.hpp"
#include "tarvine/render/renderer.hpp"
#include "ui_contract/main_window.hpp"

namespace {

namespace fs = std::filesystem;
namespace drafts = tarvine::desktop::drafts;
namespace es = tarvine::desktop::engine_session;

constexpr int kDrafts = 100;

class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        fs::create_directories(root());
        for (int i = 0; i < kDrafts; ++i) {
            const fs::path dir = root() / drafts::next_token();
            fs::create_directory(dir);
            std::ofstream(dir / "project.tarvine") << R"({"schema":{"version":2,"kind":"tarvine.project"}})";
        }
        auto layout = tarvine::storage::StorageLayout::create(base_ / "store");
        if (!layout) throw std::runtime_error("layout failed");
        layout_ = tarvine::storage::SharedStorageLayout::create(std::move(*layout));
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    [[nodiscard]] fs::path root() const { return base_ / "projects"; }
    [[nodiscard]] const std::shared_ptr<tarvine::storage::SharedStorageLayout>& layout() const { return layout_; }

private:
    fs::path base_;
    std::shared_ptr<tarvine::storage::SharedStorageLayout> layout_;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

tarvine::desktop::ui_contract::MainWindow& window() {
    static tarvine::desktop::ui_contract::MainWindow w;
    return w;
}

double listing_seconds() {
    static const double s = [] {
        (void)drafts::scan_drafts(fixture().root());
        constexpr int kRounds = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            auto listed = drafts::scan_drafts(fixture().root());
            if (!listed || listed->size() != kDrafts) throw std::runtime_error("listing missed drafts");
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    }();
    return s;
}

void report(benchmark::State& state) {
    state.counters["listing_us"] = listing_seconds() * 1e6;
    state.counters["ratio_to_listing"] = benchmark::Counter(static_cast<double>(state.iterations()) * listing_seconds(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void start_sessions(benchmark::State& state, const std::function<tarvine::engine::RendererFactory()>& factory) {
    for (auto _ : state) {
        es::StartOptions options;
        options.renderer_factory = factory();
        options.drafts_root = fixture().root();
        auto session = es::start(window(), fixture().layout(), std::uint64_t{2048} << 20,
                                 tarvine::jobs::JobRegistry::create(), std::move(options));
        state.PauseTiming();
        if (!session) {
            state.SkipWithError(session.error().c_str());
            state.ResumeTiming();
            break;
        }
        session->stop();
        state.ResumeTiming();
    }
    report(state);
}

void BM_ListDrafts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(drafts::scan_drafts(fixture().root()));
    report(state);
}

void BM_SessionStart_RecordingRenderer(benchmark::State& state) {
    start_sessions(state, [] {
        return tarvine::engine::fakes::RecordingRenderer::factory(
            std::make_shared<tarvine::engine::fakes::RendererLog>());
    });
}

void BM_SessionStart_Vulkan(benchmark::State& state) {
    start_sessions(state, [] { return tarvine::render::renderer_factory(); });
}

}  // namespace

BENCHMARK(BM_ListDrafts)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SessionStart_RecordingRenderer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_SessionStart_Vulkan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    spdlog::set_level(spdlog::level::off);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
