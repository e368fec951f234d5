// Measuring a cache folder before it is moved: a tree of 100,000 small files
// walked by storage::measure_cache, next to std::filesystem's recursive
// iterator reading every file's size over the same tree in the same run. The
// "ratio_to_recursive_iterator" counter is the measurement's time per pass in
// units of one iterator pass.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tarvine/storage/relocation.hpp"

namespace {

namespace fs = std::filesystem;
namespace storage = tarvine::storage;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;
constexpr std::uint64_t kFiles = std::uint64_t{kFolders} * kFilesPerFolder;

// kFolders folders of kFilesPerFolder 16-byte files, removed at exit.
class Fixture {
public:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (int d = 0; d < kFolders; ++d) {
            const fs::path dir = root_ / ("folder-" + std::to_string(d));
            fs::create_directory(dir);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const fs::path file = dir / ("file-" + std::to_string(f) + ".bin");
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0 || ::write(fd, "0123456789abcdef", 16) != 16) {
                    throw std::runtime_error("could not write the tree");
                }
                ::close(fd);
            }
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    [[nodiscard]] const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

std::uint64_t iterate_sizes(const fs::path& root) {
    std::uint64_t bytes = 0;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    return bytes;
}

// Seconds per iterator pass, measured once per process before the cases.
double reference_seconds() {
    static const double s = [] {
        const fs::path& root = fixture().root();
        iterate_sizes(root);  // warm the caches like the benchmark loop does
        constexpr int kRounds = 5;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) benchmark::DoNotOptimize(iterate_sizes(root));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double>(elapsed).count() / kRounds;
    }();
    return s;
}

void report(benchmark::State& state) {
    const double passes = static_cast<double>(state.iterations());
    state.counters["iterator_ms"] = reference_seconds() * 1e3;
    state.counters["ratio_to_recursive_iterator"] = benchmark::Counter(
        passes * reference_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(passes * kFiles));
}

void BM_RecursiveIterator(benchmark::State& state) {
    const fs::path& root = fixture().root();
    for (auto _ : state) benchmark::DoNotOptimize(iterate_sizes(root));
    report(state);
}

void BM_MeasureCache(benchmark::State& state) {
    const fs::path& root = fixture().root();
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        auto usage = storage::measure_cache(root, cancel);
        if (!usage || usage->files != kFiles) {
            state.SkipWithError("the measurement did not count every file");
            break;
        }
        benchmark::DoNotOptimize(usage->bytes);
    }
    report(state);
}

}  // namespace

BENCHMARK(BM_RecursiveIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureCache)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
