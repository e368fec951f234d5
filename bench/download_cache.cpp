// The download cache's two costs that grow with use.
//
// Eviction: enforce_quota over 100,000 files of which the oldest 10 % must
// go, next to a bare lstat walk of the same tree (opendir, readdir, lstat of
// every entry) in the same run. The deleted files are written back, older
// than the rest, outside the timing. "ratio_to_lstat_walk" is one eviction
// in units of one walk.
//
// Leases: a begin_operation / end_operation pair on a key whose file exists,
// next to a mutex lock / unlock pair. "ratio_to_mutex_pair" is one lease in
// units of one mutex pair.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarvine/cloud/download_cache.hpp"

namespace {

namespace stdfs = std::filesystem;
namespace cloud = tarvine::cloud;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;
constexpr std::uint64_t kFiles = std::uint64_t{kFolders} * kFilesPerFolder;
constexpr std::uint64_t kFileBytes = 16;
// Every tenth file of each folder is the oldest and goes.
constexpr int kEvictedEvery = 10;

stdfs::path file_path(const stdfs::path& root, int folder, int file) {
    return root / ("folder-" + std::to_string(folder)) / ("file-" + std::to_string(file) + ".bin");
}

void write_file(const stdfs::path& p, std::int64_t mtime) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "0123456789abcdef", kFileBytes) != static_cast<ssize_t>(kFileBytes)) {
        throw std::runtime_error("could not write the tree");
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

bool evicted(int file) { return file % kEvictedEvery == 0; }

// The tree, removed at exit.
class Fixture {
public:
    Fixture() {
        std::string pattern = (stdfs::temp_directory_path() / "tarvine-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        for (int d = 0; d < kFolders; ++d) {
            stdfs::create_directory(root_ / ("folder-" + std::to_string(d)));
            for (int f = 0; f < kFilesPerFolder; ++f) write_file(file_path(root_, d, f), evicted(f) ? 1000 : 2000);
        }
    }
    ~Fixture() {
        std::error_code ec;
        stdfs::remove_all(root_, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    [[nodiscard]] const stdfs::path& root() const { return root_; }

    // Puts back what an eviction took.
    void refill() const {
        for (int d = 0; d < kFolders; ++d) {
            for (int f = 0; f < kFilesPerFolder; f += kEvictedEvery) write_file(file_path(root_, d, f), 1000);
        }
    }

private:
    stdfs::path root_;
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// Files and their bytes, seen without following links.
std::uint64_t lstat_walk(const std::string& dir) {
    std::uint64_t bytes = 0;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string p = dir + "/" + name;
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            bytes += lstat_walk(p);
        } else {
            bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    ::closedir(d);
    return bytes;
}

double walk_seconds() {
    static const double s = [] {
        const std::string root = fixture().root().native();
        lstat_walk(root);
        constexpr int kRounds = 5;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) benchmark::DoNotOptimize(lstat_walk(root));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
    }();
    return s;
}

void BM_LstatWalk(benchmark::State& state) {
    const std::string root = fixture().root().native();
    for (auto _ : state) benchmark::DoNotOptimize(lstat_walk(root));
    state.counters["ratio_to_lstat_walk"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * walk_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EnforceQuota(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::uint64_t kept = (kFiles - kFiles / kEvictedEvery) * kFileBytes;
    cloud::DownloadCache cache(f.root(), kept);
    walk_seconds();
    for (auto _ : state) {
        cache.enforce_quota();
        state.PauseTiming();
        if (stdfs::exists(file_path(f.root(), 0, 0)) || !stdfs::exists(file_path(f.root(), 0, 1))) {
            state.SkipWithError("the eviction did not take exactly the oldest tenth");
            break;
        }
        f.refill();
        state.ResumeTiming();
    }
    state.counters["walk_ms"] = walk_seconds() * 1e3;
    state.counters["ratio_to_lstat_walk"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * walk_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

constexpr int kPairsPerRound = 100'000;

double mutex_pair_seconds() {
    static const double s = [] {
        std::mutex m;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPairsPerRound; ++i) {
            m.lock();
            benchmark::ClobberMemory();
            m.unlock();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPairsPerRound;
    }();
    return s;
}

void BM_MutexPair(benchmark::State& state) {
    std::mutex m;
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
    state.counters["ratio_to_mutex_pair"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * mutex_pair_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LeasePair(benchmark::State& state) {
    const Fixture& f = fixture();
    cloud::DownloadCache cache(f.root(), UINT64_MAX);
    const std::string key = "folder-3/file-7.bin";
    for (auto _ : state) {
        auto lease = cache.begin_operation(key);
        if (!lease) {
            state.SkipWithError("begin_operation failed");
            break;
        }
        benchmark::DoNotOptimize(lease->path());
    }
    state.counters["ratio_to_mutex_pair"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * mutex_pair_seconds(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LstatWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnforceQuota)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutexPair);
BENCHMARK(BM_LeasePair)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
