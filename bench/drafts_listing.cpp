// The home screen's project scan: listing 1,000 drafts with their names, next
// to a plain readdir of the same folder measured in the same run. The
// "ratio_to_readdir" counter is the scan's time per listing in units of one
// plain readdir pass.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "drafts/api.hpp"
#include "drafts/identity.hpp"

namespace {

namespace fs = std::filesystem;
namespace drafts = tarvine::desktop::drafts;

constexpr int kDrafts = 1000;

// A drafts root with kDrafts drafts, each with a project file and a name,
// removed at exit.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        base_ = pattern;
        root_ = base_ / "projects";
        fs::create_directories(root_);
        for (int i = 0; i < kDrafts; ++i) {
            const fs::path dir = root_ / drafts::next_token();
            fs::create_directory(dir);
            std::ofstream(dir / "project.tarvine") << R"({"schema":{"version":2,"kind":"tarvine.project"}})";
            std::ofstream(dir / "meta.json") << R"({"name":"Draft )" << i << R"("})";
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    [[nodiscard]] const fs::path& root() const { return root_; }

private:
    fs::path base_;
    fs::path root_;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

std::size_t plain_readdir(const fs::path& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) throw std::runtime_error("opendir failed");
    std::size_t n = 0;
    while (const dirent* e = readdir(d)) {
        benchmark::DoNotOptimize(e->d_name[0]);
        ++n;
    }
    closedir(d);
    return n;
}

// Seconds per plain readdir pass, measured once per process before the cases.
double reference_seconds() {
    static const double s = [] {
        const fs::path& root = fixture().root();
        plain_readdir(root);  // warm the cache like the benchmark loop does
        constexpr int kRounds = 2000;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) benchmark::DoNotOptimize(plain_readdir(root));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double>(elapsed).count() / kRounds;
    }();
    return s;
}

void report(benchmark::State& state) {
    const double passes = static_cast<double>(state.iterations());
    state.counters["readdir_us"] = reference_seconds() * 1e6;
    state.counters["ratio_to_readdir"] =
        benchmark::Counter(passes * reference_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(passes) * kDrafts);
}

void BM_PlainReaddir(benchmark::State& state) {
    const fs::path& root = fixture().root();
    for (auto _ : state) benchmark::DoNotOptimize(plain_readdir(root));
    report(state);
}

void BM_ScanDrafts(benchmark::State& state) {
    const fs::path& root = fixture().root();
    for (auto _ : state) {
        auto entries = drafts::scan_drafts(root);
        if (!entries || entries->size() != kDrafts) {
            state.SkipWithError("scan did not list every draft");
            break;
        }
        benchmark::DoNotOptimize(entries->data());
    }
    report(state);
}

}  // namespace

BENCHMARK(BM_PlainReaddir)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanDrafts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
