#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "tarvine/cloud/download_cache.hpp"
#include "tarvine/fs/testing/faulty_file_system.hpp"

namespace tarvine::cloud {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::milliseconds;
using stdfs::path;

constexpr std::string_view kUnsafe = "io: download cache path crosses an unsafe filesystem entry";
constexpr std::string_view kBadRoot = "io: download cache root must be an absolute, real directory";
constexpr std::string_view kInvalidKey = "bad response: invalid download cache key";
constexpr std::string_view kInUse = "io: download cache files are still in use";
constexpr std::string_view kBlocked = "io: download cache is protected until project media inventory completes";

class DownloadCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (stdfs::temp_directory_path() / "tarvine-dlcache-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        root_ = dir_ / "downloads";
        stdfs::create_directory(root_);
        // Registered before any cache exists, so the cache's module logger is
        // this one.
        log_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
        log_->set_pattern("%l %v");
        auto logger = std::make_shared<spdlog::logger>("tarvine_cloud::cache", log_);
        logger->set_level(spdlog::level::debug);
        spdlog::register_logger(logger);
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }

    // A file of `size` bytes last modified at `mtime` seconds after the epoch.
    static void put(const path& p, std::size_t size, std::int64_t mtime = 1'000'000) {
        stdfs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        set_mtime(p, mtime);
    }
    static void set_mtime(const path& p, std::int64_t mtime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    static bool present(const path& p) { return stdfs::symlink_status(p).type() != stdfs::file_type::not_found; }

    // Every entry below the root, relative, links not followed.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (const auto& e : stdfs::recursive_directory_iterator(root_)) {
            out.insert(e.path().lexically_relative(root_).string());
        }
        return out;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> lines = log_->last_formatted();
        for (std::string& line : lines) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        }
        return lines;
    }
    bool logged(std::string_view line) const {
        const auto lines = logs();
        return std::ranges::find(lines, std::string(line)) != lines.end();
    }

    path dir_;
    path root_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> log_;
};

// ---------------------------------------------------------------- keys

TEST_F(DownloadCacheTest, KeysAreCheckedBeforeAnythingIsCountedOrCreated) {
    // 1024 bytes in components short enough for any file system.
    std::string longest;
    for (int i = 0; i < 10; ++i) longest += std::string(99, 'k') + "/";
    longest += std::string(24, 'f');
    ASSERT_EQ(longest.size(), 1024u);

    struct Case {
        std::string key;
        std::optional<std::vector<std::string>> components;  // empty: invalid
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {longest + "x", std::nullopt},
        {"a/../b", std::nullopt},
        {"./a", std::nullopt},
        {"a/.", std::nullopt},
        {"/a", std::nullopt},
        {"//", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"a\nb", std::nullopt},
        {"a\x7f", std::nullopt},
        {"a//b", std::vector<std::string>{"a", "b"}},
        {"sfx/", std::vector<std::string>{"sfx"}},
        {"C:", std::vector<std::string>{"C:"}},
        {"stock/caf\xc3\xa9.jpg", std::vector<std::string>{"stock", "caf\xc3\xa9.jpg"}},
    };
    DownloadCache cache(root_, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        const auto parsed = validate_download_key(c.key);
        const auto lease = cache.begin_operation(c.key);
        if (!c.components) {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error().message(), kInvalidKey);
            EXPECT_TRUE(parsed.error().is<CloudError::BadResponse>());
            ASSERT_FALSE(lease);
            EXPECT_EQ(lease.error().message(), kInvalidKey);
        } else {
            ASSERT_TRUE(parsed) << parsed.error();
            EXPECT_EQ(std::vector<std::string>(parsed->begin(), parsed->end()), *c.components);
            ASSERT_TRUE(lease) << lease.error();
        }
    }
    EXPECT_EQ(tree(), (std::set<std::string>{"a", "stock"}));
    EXPECT_EQ(cache.state().active, 0u);

    auto lease = cache.begin_operation(longest);
    ASSERT_TRUE(lease) << lease.error();
    EXPECT_EQ(lease->path(), root_ / longest);
    EXPECT_EQ(cache.state().active, 1u);
}

// ---------------------------------------------------------------- begin_operation

TEST_F(DownloadCacheTest, BeginOperationCreatesTheRootThenEachParentFolderInTurn) {
    fs::testing::FaultyFileSystem fs;
    std::vector<std::string> made;
    fs.after = [&](std::string_view op, const path& p) {
        if (op.starts_with("create_dir")) made.push_back(std::string(op) + " " + p.lexically_relative(dir_).string());
    };
    const path root = dir_ / "missing" / "downloads";
    DownloadCache cache(root, 0, fs);
    {
        auto lease = cache.begin_operation("a/b/c.bin");
        ASSERT_TRUE(lease) << lease.error();
        EXPECT_EQ(lease->path(), root / "a/b/c.bin");
        EXPECT_FALSE(present(lease->path()));
        EXPECT_EQ(cache.state().active, 1u);
        auto moved = std::move(*lease);
        EXPECT_EQ(cache.state().active, 1u);
    }
    EXPECT_EQ(cache.state().active, 0u);
    EXPECT_EQ(made, (std::vector<std::string>{"create_dir_all missing/downloads", "create_dir missing/downloads/a",
                                              "create_dir missing/downloads/a/b"}));

    // An existing file at the key is reused, and nothing is created again.
    put(root / "a/b/c.bin", 3);
    made.clear();
    auto again = cache.begin_operation("a/b/c.bin");
    ASSERT_TRUE(again);
    EXPECT_TRUE(made.empty());
}

TEST_F(DownloadCacheTest, BeginOperationRefusesEveryEntryThatIsNotAPlainFileInPlainFolders) {
    const path outside = dir_ / "outside";
    stdfs::create_directories(outside / "b");
    struct Case {
        std::string name;
        std::function<void(const path& root)> plant;
        std::string_view message;
    };
    const std::vector<Case> cases = {
        {"file at a", [](const path& r) { put(r / "a", 1); }, kUnsafe},
        {"link at a", [&](const path& r) { stdfs::create_directory_symlink(outside, r / "a"); }, kUnsafe},
        {"link at a/b", [&](const path& r) {
             stdfs::create_directory(r / "a");
             stdfs::create_directory_symlink(outside / "b", r / "a/b");
         }, kUnsafe},
        {"folder at the key", [](const path& r) { stdfs::create_directories(r / "a/b/c.bin"); }, kUnsafe},
        {"link at the key", [&](const path& r) {
             stdfs::create_directories(r / "a/b");
             put(outside / "target", 1);
             stdfs::create_symlink(outside / "target", r / "a/b/c.bin");
         }, kUnsafe},
        {"fifo at the key", [](const path& r) {
             stdfs::create_directories(r / "a/b");
             ASSERT_EQ(::mkfifo((r / "a/b/c.bin").c_str(), 0600), 0);
         }, kUnsafe},
        {"root is a link", [&](const path& r) { stdfs::create_directory_symlink(outside, r); }, kBadRoot},
        {"root is a file", [](const path& r) { put(r, 1); }, kBadRoot},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const path root = dir_ / ("root" + std::to_string(i));
        if (!c.name.starts_with("root")) stdfs::create_directory(root);
        c.plant(root);
        DownloadCache cache(root, 0);
        const auto lease = cache.begin_operation("a/b/c.bin");
        ASSERT_FALSE(lease);
        EXPECT_EQ(lease.error().message(), c.message);
        EXPECT_EQ(cache.state().active, 0u);
    }
    // Nothing was made through the links.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(outside / "b"), stdfs::directory_iterator()), 0);

    DownloadCache relative(path("relative/downloads"), 0);
    EXPECT_EQ(relative.begin_operation("a").error().message(), kBadRoot);
    EXPECT_FALSE(present("relative"));
}

TEST_F(DownloadCacheTest, AFolderThatCannotBeCreatedFailsWithTheSystemsErrorAndNoLeaseCounted) {
    fs::testing::FaultyFileSystem fs;
    fs.fail_when = [](std::string_view op, const path&) -> std::optional<int> {
        if (op == "create_dir") return ENOSPC;
        return std::nullopt;
    };
    DownloadCache cache(root_, 0, fs);
    const auto lease = cache.begin_operation("sfx/boom.wav");
    ASSERT_FALSE(lease);
    EXPECT_EQ(lease.error(), CloudError::io(fs::IoError::from_errno(ENOSPC)));
    EXPECT_EQ(cache.state().active, 0u);
}

// ---------------------------------------------------------------- cached_path

TEST_F(DownloadCacheTest, CachedPathFindsOnlyPlainFilesAndMakesThemTheNewest) {
    put(root_ / "sfx/old.wav", 4, 1000);
    put(dir_ / "outside.wav", 4, 1000);
    stdfs::create_symlink(dir_ / "outside.wav", root_ / "sfx/link.wav");
    stdfs::create_directory_symlink(dir_, root_ / "linked");
    DownloadCache cache(root_, 0);

    const auto found = cache.cached_path("sfx/old.wav");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, root_ / "sfx/old.wav");
    struct stat st {};
    ASSERT_EQ(::stat(found->c_str(), &st), 0);
    EXPECT_GT(st.st_mtim.tv_sec, 1'000'000'000);

    for (const std::string key : {"sfx/missing.wav", "sfx/link.wav", "linked/outside.wav", "sfx", "new/x.wav", "../x"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(cache.cached_path(key));
    }
    EXPECT_FALSE(present(root_ / "new"));
    ASSERT_EQ(::stat((dir_ / "outside.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000);

    DownloadCache missing_root(dir_ / "nowhere", 0);
    EXPECT_FALSE(missing_root.cached_path("sfx/old.wav"));
    EXPECT_FALSE(present(dir_ / "nowhere"));
}

// ---------------------------------------------------------------- protect_file

TEST_F(DownloadCacheTest, ProtectFileTakesOnlyFilesStrictlyInsideTheRoot) {
    stdfs::create_directories(root_ / "sfx");
    put(dir_ / "outside.wav", 1);
    stdfs::create_symlink(dir_ / "outside.wav", root_ / "sfx/link.wav");
    DownloadCache cache(root_, 0);
    struct Case {
        path p;
        bool ok;
    };
    const std::vector<Case> cases = {
        {root_, false},
        {root_ / ".", false},
        {dir_ / "outside.wav", false},
        {root_ / "../outside.wav", false},
        {path(root_.native() + "-other/x.wav"), false},
        {root_ / "sfx", false},
        {root_ / "sfx/link.wav", false},
        {"downloads/sfx/x.wav", false},
        {root_ / "sfx/not-yet.wav", true},
        {path(root_.native() + "//sfx/./again.wav/"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.native());
        const auto result = cache.protect_file(c.p);
        EXPECT_EQ(result.has_value(), c.ok);
        if (!result) {
            EXPECT_EQ(result.error().message(), kUnsafe);
        }
    }

    // Files written after they were protected stay through eviction and
    // clearing; the same files unprotected would go.
    put(root_ / "sfx/not-yet.wav", 100, 1);
    put(root_ / "sfx/again.wav", 100, 1);
    put(root_ / "sfx/free.wav", 100, 2);
    cache.enforce_quota();
    EXPECT_EQ(tree(), (std::set<std::string>{"sfx", "sfx/not-yet.wav", "sfx/again.wav"}));
    put(root_ / "sfx/free.wav", 100, 2);
    const auto report = cache.clear();
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(*report, (DownloadClearReport{.removed_bytes = 100, .removed_files = 1, .kept_protected = 2}));
    EXPECT_EQ(tree(), (std::set<std::string>{"sfx", "sfx/not-yet.wav", "sfx/again.wav"}));
}

// ---------------------------------------------------------------- eviction

TEST_F(DownloadCacheTest, EvictionDeletesTheOldestUnprotectedFilesUntilTheRestFitTheQuota) {
    struct Case {
        std::uint64_t quota;
        std::set<std::string> left;
    };
    // 10, 20 and 30 bytes from oldest to newest, with a protected file of
    // 1000 bytes that neither counts nor goes.
    const std::set<std::string> all = {"a", "a/old.bin", "b", "b/mid.bin", "new.bin", "a/kept.bin"};
    const std::vector<Case> cases = {
        {60, all},
        {1000, all},
        {59, {"a", "b", "b/mid.bin", "new.bin", "a/kept.bin"}},
        {30, {"a", "b", "new.bin", "a/kept.bin"}},
        {29, {"a", "b", "a/kept.bin"}},
        {0, {"a", "b", "a/kept.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quota);
        stdfs::remove_all(root_);
        put(root_ / "a/old.bin", 10, 100);
        put(root_ / "b/mid.bin", 20, 200);
        put(root_ / "new.bin", 30, 300);
        put(root_ / "a/kept.bin", 1000, 1);
        DownloadCache cache(root_, c.quota);
        ASSERT_TRUE(cache.protect_file(root_ / "a/kept.bin"));
        cache.enforce_quota();
        EXPECT_EQ(tree(), c.left);
    }
    EXPECT_TRUE(logged("debug cache evicted " + (root_ / "a/old.bin").native()));
}

TEST_F(DownloadCacheTest, EqualTimesGoInScanOrderAndAFileThatWillNotGoIsPassedOver) {
    for (const char* name : {"one", "two", "three", "four"}) put(root_ / name, 10, 500);
    const DownloadTree scanned = scan_download_tree(fs::system_file_system(), root_);
    ASSERT_EQ(scanned.files.size(), 4u);
    EXPECT_TRUE(scanned.folders.empty());

    fs::testing::FaultyFileSystem fs;
    fs.fail_when = [&](std::string_view op, const path& p) -> std::optional<int> {
        if (op == "remove_file" && p == scanned.files[0]) return EACCES;
        return std::nullopt;
    };
    // Two of the four must go: the first in scan order refuses, so the
    // second and third go instead.
    DownloadCache cache(root_, 20, fs);
    cache.enforce_quota();
    EXPECT_TRUE(present(scanned.files[0]));
    EXPECT_FALSE(present(scanned.files[1]));
    EXPECT_FALSE(present(scanned.files[2]));
    EXPECT_TRUE(present(scanned.files[3]));
}

TEST_F(DownloadCacheTest, AFileReusedThroughCachedPathGoesAfterEveryFileNotReusedSince) {
    put(root_ / "sfx/first.wav", 10, 100);
    put(root_ / "sfx/second.wav", 10, 200);
    put(root_ / "sfx/third.wav", 10, 300);
    DownloadCache cache(root_, 10);
    ASSERT_TRUE(cache.cached_path("sfx/first.wav"));
    cache.enforce_quota();
    EXPECT_EQ(tree(), (std::set<std::string>{"sfx", "sfx/first.wav"}));
}

TEST_F(DownloadCacheTest, ALinkCountsWithItsOwnSizeAndGoesAsALink) {
    const path target = dir_ / "big-target.bin";
    put(target, 5000, 100);
    stdfs::create_symlink(target, root_ / "link.bin");
    set_mtime(root_ / "link.bin", 100);
    put(root_ / "file.bin", 10, 200);
    const std::uint64_t link_size = target.native().size();

    DownloadCache cache(root_, 10 + link_size);
    cache.enforce_quota();
    EXPECT_EQ(tree(), (std::set<std::string>{"link.bin", "file.bin"}));

    cache.set_quota(10);
    cache.enforce_quota();
    EXPECT_EQ(tree(), (std::set<std::string>{"file.bin"}));
    EXPECT_EQ(stdfs::file_size(target), 5000u);
}

TEST_F(DownloadCacheTest, EvictionLeavesABlockedOrBusyCacheAloneAndSaysWhy) {
    put(root_ / "old.bin", 10, 100);
    DownloadCache cache(root_, 0);

    cache.block_maintenance();
    cache.enforce_quota();
    EXPECT_TRUE(logged("debug download cache eviction blocked pending project inventory"));
    cache.unblock_maintenance();

    {
        auto lease = cache.begin_operation("new.bin");
        ASSERT_TRUE(lease);
        std::thread other([&] { cache.enforce_quota(milliseconds(20)); });
        other.join();
        EXPECT_TRUE(logged("debug download cache eviction skipped while files remain in use"));
        EXPECT_TRUE(present(root_ / "old.bin"));
        EXPECT_EQ(cache.state().active, 1u);
    }
    EXPECT_FALSE(cache.state().exclusive);
    cache.enforce_quota();
    EXPECT_FALSE(present(root_ / "old.bin"));
}

// ---------------------------------------------------------------- clear

TEST_F(DownloadCacheTest, ClearKeepsProtectedFilesWithTheirFoldersAndRemovesTheRestDeepestFirst) {
    put(root_ / "sfx/keep.wav", 7);
    put(root_ / "sfx/drop.wav", 5);
    put(root_ / "stock/a/b/c/deep.jpg", 11);
    stdfs::create_directories(root_ / "stock/empty/inner");
    put(dir_ / "outside/target.bin", 4000);
    stdfs::create_directory_symlink(dir_ / "outside", root_ / "stock/link");
    put(root_ / "top.bin", 3);

    fs::testing::FaultyFileSystem fs;
    std::vector<path> removed_dirs;
    fs.after = [&](std::string_view op, const path& p) {
        if (op == "remove_dir") removed_dirs.push_back(p.lexically_relative(root_));
    };
    DownloadCache cache(root_, 0, fs);
    ASSERT_TRUE(cache.protect_file(root_ / "sfx/keep.wav"));
    const auto report = cache.clear();
    ASSERT_TRUE(report) << report.error();
    const std::uint64_t link_size = (dir_ / "outside").native().size();
    EXPECT_EQ(*report, (DownloadClearReport{.removed_bytes = 5 + 11 + 3 + link_size, .removed_files = 4,
                                            .kept_protected = 1}));
    EXPECT_EQ(tree(), (std::set<std::string>{"sfx", "sfx/keep.wav"}));
    EXPECT_TRUE(stdfs::is_directory(root_));
    EXPECT_EQ(stdfs::file_size(dir_ / "outside/target.bin"), 4000u);
    // Every folder removed after every folder below it.
    for (std::size_t i = 0; i < removed_dirs.size(); ++i) {
        for (std::size_t j = i + 1; j < removed_dirs.size(); ++j) {
            const auto rel = removed_dirs[j].lexically_relative(removed_dirs[i]);
            EXPECT_TRUE(rel.empty() || *rel.begin() == "..") << removed_dirs[j] << " went after " << removed_dirs[i];
        }
    }
    EXPECT_EQ(removed_dirs.size(), 6u);  // every folder but "sfx", which is not empty
}

TEST_F(DownloadCacheTest, ClearRefusesABlockedBusyOrUnusableCache) {
    DownloadCache missing(dir_ / "never-made", 0);
    EXPECT_EQ(missing.clear(), DownloadClearReport{});

    const path link_root = dir_ / "link-root";
    stdfs::create_directory_symlink(root_, link_root);
    EXPECT_EQ(DownloadCache(link_root, 0).clear().error().message(), kBadRoot);
    EXPECT_EQ(DownloadCache(path("relative"), 0).clear().error().message(), kBadRoot);

    put(root_ / "a.bin", 1);
    DownloadCache cache(root_, 0);
    auto lease = cache.begin_operation("b.bin");
    ASSERT_TRUE(lease);

    // Blocked is refused before waiting for the lease: a wait here would
    // run the test into its time-out.
    cache.block_maintenance();
    const auto blocked = cache.clear(std::chrono::hours(1));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message(), kBlocked);
    EXPECT_EQ(std::get<CloudError::Io>(blocked.error().value).error.kind, fs::IoErrorKind::PermissionDenied);
    cache.unblock_maintenance();

    const auto busy = cache.clear(milliseconds(20));
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().message(), kInUse);
    EXPECT_EQ(std::get<CloudError::Io>(busy.error().value).error.kind, fs::IoErrorKind::TimedOut);
    EXPECT_TRUE(present(root_ / "a.bin"));
    EXPECT_EQ(cache.state().active, 1u);
    EXPECT_FALSE(cache.state().exclusive);
}

TEST_F(DownloadCacheTest, TheFirstFailingDeleteEndsTheClearAndWhatWentStaysGone) {
    for (const char* name : {"one", "two", "three"}) put(root_ / "sfx" / name, 1);
    const DownloadTree scanned = scan_download_tree(fs::system_file_system(), root_);
    ASSERT_EQ(scanned.files.size(), 3u);
    fs::testing::FaultyFileSystem fs;
    fs.fail_when = [&](std::string_view op, const path& p) -> std::optional<int> {
        if (op == "remove_file" && p == scanned.files[1]) return EROFS;
        return std::nullopt;
    };
    DownloadCache cache(root_, 0, fs);
    const auto report = cache.clear();
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error(), CloudError::io(fs::IoError::from_errno(EROFS)));
    EXPECT_FALSE(present(scanned.files[0]));
    EXPECT_TRUE(present(scanned.files[1]));
    EXPECT_TRUE(present(scanned.files[2]));
    EXPECT_FALSE(cache.state().exclusive);
}

// ---------------------------------------------------------------- concurrency

TEST_F(DownloadCacheTest, ADownloadStartedDuringAnEvictionWaitsForItsEnd) {
    for (int i = 0; i < 4; ++i) put(root_ / ("f" + std::to_string(i)), 10, 100 + i);
    fs::testing::FaultyFileSystem fs;
    DownloadCache cache(root_, 0, fs);
    std::atomic<bool> leased{false};
    std::optional<std::jthread> downloader;
    bool leased_during_eviction = false;
    fs.after = [&](std::string_view op, const path&) {
        if (op != "remove_file") return;
        if (!downloader) {
            downloader.emplace([&] {
                auto lease = cache.begin_operation("new.bin");
                EXPECT_TRUE(lease);
                leased = true;
            });
            // Until the downloader waits on the cache, or (wrongly) got in.
            while (cache.state().waiting == 0 && !leased) std::this_thread::yield();
        }
        leased_during_eviction = leased_during_eviction || leased;
    };
    cache.enforce_quota();
    downloader->join();
    EXPECT_FALSE(leased_during_eviction);
    EXPECT_TRUE(leased);
    EXPECT_EQ(tree(), std::set<std::string>{});
    EXPECT_EQ(cache.state().active, 0u);
}

TEST_F(DownloadCacheTest, ExclusiveMaintenanceStartsOnlyAfterTheLastLeaseEnds) {
    DownloadCache cache(root_, 0);
    auto first = cache.begin_operation("a.bin");
    auto second = cache.begin_operation("b.bin");
    ASSERT_TRUE(first && second);
    std::atomic<bool> started{false};
    std::jthread maintenance([&] {
        auto guard = cache.begin_exclusive(std::chrono::minutes(10));
        EXPECT_TRUE(guard);
        started = true;
    });
    while (cache.state().waiting == 0 && !started) std::this_thread::yield();
    first->end();
    EXPECT_FALSE(started);
    EXPECT_EQ(cache.state().active, 1u);
    second->end();
    maintenance.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(cache.state().active, 0u);
    EXPECT_FALSE(cache.state().exclusive);
}

TEST_F(DownloadCacheTest, ManyDownloadersAndAnEvictionLoopNeverOverlapAndLeaveNoCountBehind) {
    constexpr int kThreads = 8;
    constexpr int kLeases = 1000;
    DownloadCache cache(root_, 0);
    std::atomic<int> lost_under_lease{0};
    std::atomic<int> running{kThreads};
    std::latch start(kThreads + 1);
    std::vector<std::jthread> downloaders;
    for (int t = 0; t < kThreads; ++t) {
        downloaders.emplace_back([&, t] {
            const std::string key = "t" + std::to_string(t) + "/f.bin";
            start.arrive_and_wait();
            for (int i = 0; i < kLeases; ++i) {
                auto lease = cache.begin_operation(key);
                if (!lease) {
                    ADD_FAILURE() << lease.error();
                    break;
                }
                // Written under the lease, so no eviction may take it away
                // before the lease ends.
                { std::ofstream(lease->path(), std::ios::binary) << "x"; }
                if (!present(lease->path())) ++lost_under_lease;
            }
            --running;
        });
    }
    std::jthread evictor([&] {
        start.arrive_and_wait();
        while (running > 0) cache.enforce_quota(milliseconds(50));
    });
    downloaders.clear();
    evictor.join();
    EXPECT_EQ(lost_under_lease, 0);
    EXPECT_EQ(cache.state().active, 0u);
    EXPECT_FALSE(cache.state().exclusive);
    EXPECT_EQ(cache.state().waiting, 0u);
}

}  // namespace
}  // namespace tarvine::cloud
