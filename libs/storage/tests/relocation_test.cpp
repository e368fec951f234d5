#include "tarvine/storage/relocation.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tarvine/storage/shared_layout.hpp"
#include "temp_dir.hpp"

namespace tarvine::storage {
namespace {

namespace fs = std::filesystem;
namespace tfs = tarvine::fs;
using testing::TempDir;
using E = StorageError;

void write_file(const fs::path& p, const std::string& bytes, fs::perms mode) {
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, mode);
}

// A small cache: files with their own modes, a nested folder, and links to a
// file, to a folder and to nowhere. 6 files and links, 33 bytes.
void make_cache(const fs::path& dir) {
    fs::create_directories(dir / "sub/deep");
    write_file(dir / "a.bin", "0123456789", fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read);
    write_file(dir / "sub/b.txt", "hello", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_exec);
    write_file(dir / "sub/deep/c", "", fs::perms::owner_read);
    fs::create_symlink("a.bin", dir / "to-a");
    fs::create_directory_symlink("sub", dir / "to-sub");
    fs::create_symlink("../nowhere", dir / "dangling");
}
constexpr StorageUsage kCacheUsage{33, 6};

// Every entry below `dir` by relative path: its kind, mode, bytes or target.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& p = it->path();
        struct stat st {};
        ::lstat(p.c_str(), &st);
        std::ostringstream desc;
        desc << std::oct << (st.st_mode & 07777) << ' ';
        if (S_ISLNK(st.st_mode)) {
            desc << "link " << fs::read_symlink(p).native();
        } else if (S_ISDIR(st.st_mode)) {
            desc << "dir";
        } else if (!S_ISREG(st.st_mode)) {
            desc << "special";
        } else {
            std::ifstream in(p, std::ios::binary);
            desc << "file " << in.rdbuf();
        }
        out[p.lexically_relative(dir).native()] = desc.str();
    }
    return out;
}

bool exists_no_follow(const fs::path& p) { return fs::exists(fs::symlink_status(p)); }

// The real calls, with hooks that fail single calls (answer an errno) or
// act before one runs.
class HookedFs : public tfs::PosixFileSystem {
public:
    using Hook = std::function<std::optional<int>(const fs::path&)>;
    Hook on_lstat, on_remove_dir, on_remove_file, on_create_dir, on_rename_noreplace;

    std::expected<tfs::EntryStat, tfs::IoError> lstat(const fs::path& p) const override {
        if (auto e = call(on_lstat, p)) return *e;
        return PosixFileSystem::lstat(p);
    }
    std::expected<void, tfs::IoError> remove_dir(const fs::path& p) const override {
        if (auto e = call(on_remove_dir, p)) return *e;
        return PosixFileSystem::remove_dir(p);
    }
    std::expected<void, tfs::IoError> remove_file(const fs::path& p) const override {
        if (auto e = call(on_remove_file, p)) return *e;
        return PosixFileSystem::remove_file(p);
    }
    std::expected<void, tfs::IoError> create_dir(const fs::path& p, std::uint32_t mode) const override {
        if (auto e = call(on_create_dir, p)) return *e;
        return PosixFileSystem::create_dir(p, mode);
    }
    std::expected<void, tfs::IoError> rename_noreplace(const fs::path& from,
                                                       const fs::path& to) const override {
        if (auto e = call(on_rename_noreplace, from)) return *e;
        return PosixFileSystem::rename_noreplace(from, to);
    }

private:
    static std::optional<std::unexpected<tfs::IoError>> call(const Hook& hook, const fs::path& p) {
        if (!hook) return std::nullopt;
        const std::optional<int> err = hook(p);
        if (!err) return std::nullopt;
        return std::unexpected(tfs::IoError::from_errno(*err));
    }
};

bool is_temp_name(const fs::path& p) {
    return p.filename().native().starts_with(".tarvine-storage-relocation-");
}

// Renames of the cache folder itself cross devices: the copy path on one
// file system.
HookedFs cross_device(const fs::path& source) {
    HookedFs hooked;
    hooked.on_rename_noreplace = [source](const fs::path& from) -> std::optional<int> {
        if (from == source) return EXDEV;
        return std::nullopt;
    };
    return hooked;
}

class Relocation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }
    TempDir tmp;
    std::atomic<bool> cancel{false};
    std::optional<RelocationPlan> persisted;
    PersistRelocation save = [this](const RelocationPlan& plan) -> std::expected<void, std::string> {
        persisted = plan;
        return {};
    };
};

TEST_F(Relocation, RefusedBeforeAnythingIsCreated) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& base)> setup;
        std::string source, destination;  // relative to the case's folder unless absolute
        std::string message;
    };
    const Case cases[] = {
        {"inside source", {}, "src", "src/new/dst", "relocation source and destination must not overlap"},
        {"source inside", {}, "src", ".", "relocation source and destination must not overlap"},
        {"through a link",
         [](const fs::path& b) { fs::create_directory_symlink(b / "src", b / "alias"); },
         "src", "alias/missing/dst", "relocation source and destination must not overlap"},
        {"root source", {}, "/", "dst", "dangerous storage path: filesystem root is not allowed"},
        {"root destination", {}, "src", "/", "dangerous storage path: filesystem root is not allowed"},
        {"relative", {}, "src", "rel", "relocation destination must be absolute"},
        {"empty destination folder", [](const fs::path& b) { fs::create_directory(b / "dst"); },
         "src", "dst", "relocation destination already exists"},
        {"destination link",
         [](const fs::path& b) { fs::create_directory_symlink(b / "elsewhere", b / "dst"); },
         "src", "dst", "operation root must not be a symbolic link"},
        {"source link", [](const fs::path& b) { fs::create_directory_symlink(b / "src", b / "lnk"); },
         "lnk", "missing/dst", "operation root must not be a symbolic link"},
        {"source file", [](const fs::path& b) { std::ofstream(b / "file") << "x"; }, "file",
         "missing/dst", "operation root must be a directory"},
        {"source missing", {}, "absent", "missing/dst", "relocation source does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = tmp / c.name;
        fs::create_directories(base / "src");
        if (c.setup) c.setup(base);
        const auto before = tree_of(base);
        const auto at = [&](const std::string& p) {
            return p.starts_with("/") || p == "rel" ? fs::path(p) : base / p;
        };
        auto plan = prepare_relocation(at(c.source), at(c.destination));
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().message(), c.message);
        EXPECT_EQ(tree_of(base), before);
    }
}

TEST_F(Relocation, PreparingMakesMissingParents) {
    fs::create_directories(tmp / "src");
    auto plan = prepare_relocation(tmp / "src/.", tmp / "new/parents/./dst");
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(*plan, (RelocationPlan{tmp / "src", tmp / "new/parents/dst"}));
    EXPECT_TRUE(fs::is_directory(tmp / "new/parents"));
    EXPECT_FALSE(exists_no_follow(tmp / "new/parents/dst"));
}

// Answers for `mount` as for a mounted volume: another device than its parent.
class Volume : public tfs::PosixFileSystem {
public:
    explicit Volume(fs::path mount) : mount_(std::move(mount)) {}
    std::expected<tfs::EntryStat, tfs::IoError> lstat(const fs::path& p) const override {
        auto meta = PosixFileSystem::lstat(p);
        if (meta && p == mount_) meta->device += 1;
        return meta;
    }

private:
    fs::path mount_;
};

TEST_F(Relocation, AMountedSourceIsRefused) {
    fs::create_directories(tmp / "media/usb");
    const Volume volume(tmp / "media/usb");
    auto plan = prepare_relocation(tmp / "media/usb", tmp / "moved/usb", volume);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().message(), "dangerous storage path: filesystem root is not allowed");
    EXPECT_FALSE(exists_no_follow(tmp / "moved"));
}

TEST_F(Relocation, CanonicalFormThroughTheNearestAncestor) {
    fs::create_directories(tmp / "real");
    fs::create_directory_symlink(tmp / "real", tmp / "link");
    EXPECT_EQ(canonicalize_via_ancestor(tmp / "link/a/b"), tmp / "real/a/b");
    EXPECT_EQ(canonicalize_via_ancestor(tmp / "real"), tmp / "real");
    std::ofstream(tmp / "file") << "x";
    auto below_file = canonicalize_via_ancestor(tmp / "file/a");
    ASSERT_FALSE(below_file);
    EXPECT_EQ(below_file.error().message(), "canonicalize relocation destination failed: Not a directory");
}

TEST_F(Relocation, RemoveTreeNeverFollowsALink) {
    fs::create_directories(tmp / "other/keep");
    std::ofstream(tmp / "other/keep/file") << "precious";
    make_cache(tmp / "cache");
    fs::create_directory_symlink(tmp / "other", tmp / "cache/sub/junction");
    const auto other = tree_of(tmp / "other");

    ASSERT_TRUE(remove_tree(tmp / "cache"));
    EXPECT_FALSE(exists_no_follow(tmp / "cache"));
    EXPECT_EQ(tree_of(tmp / "other"), other);

    // A link as the root goes as a link; nothing there is success.
    fs::create_directory_symlink(tmp / "other", tmp / "root-link");
    ASSERT_TRUE(remove_tree(tmp / "root-link"));
    EXPECT_FALSE(exists_no_follow(tmp / "root-link"));
    EXPECT_EQ(tree_of(tmp / "other"), other);
    EXPECT_TRUE(remove_tree(tmp / "never-there"));
}

TEST_F(Relocation, RemoveTreeTakesAFolderSwappedForAFileAsTheFile) {
    make_cache(tmp / "cache");
    const fs::path swapped = tmp / "cache/sub";
    int seen = 0;
    HookedFs hooked;
    hooked.on_lstat = [&](const fs::path& p) -> std::optional<int> {
        // The second look comes once its children are gone.
        if (p == swapped && ++seen == 2) {
            fs::remove(p);
            std::ofstream(p) << "now a file";
        }
        return std::nullopt;
    };
    ASSERT_TRUE(remove_tree(tmp / "cache", hooked));
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(exists_no_follow(tmp / "cache"));
}

// Swaps `folder` for a link to `outside` right after it was first inspected,
// before it is listed.
class SwappedForLink : public tfs::PosixFileSystem {
public:
    SwappedForLink(fs::path folder, fs::path outside)
        : folder_(std::move(folder)), outside_(std::move(outside)) {}
    std::expected<tfs::EntryStat, tfs::IoError> lstat(const fs::path& p) const override {
        auto meta = PosixFileSystem::lstat(p);
        if (p == folder_ && !swapped_) {
            swapped_ = true;
            fs::rename(folder_, folder_.parent_path() / "moved-away");
            fs::create_directory_symlink(outside_, folder_);
        }
        return meta;
    }

private:
    fs::path folder_, outside_;
    mutable bool swapped_ = false;
};

TEST_F(Relocation, RemoveTreeDoesNotListThroughASwappedLink) {
    fs::create_directories(tmp / "other");
    std::ofstream(tmp / "other/precious") << "keep";
    make_cache(tmp / "cache");
    const SwappedForLink swapping(tmp / "cache/sub", tmp / "other");
    auto removed = remove_tree(tmp / "cache", swapping);
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error().message().starts_with("read removal directory failed: "))
        << removed.error();
    EXPECT_TRUE(exists_no_follow(tmp / "other/precious"));
}

TEST_F(Relocation, RemoveTreeFailuresNameTheirStep) {
    struct Case {
        std::string name;
        fs::path root;  // relative
        std::function<void(HookedFs&, const fs::path& cache)> hook;
        std::string message;
    };
    const Case cases[] = {
        {"root", "cache", [](HookedFs& h, const fs::path& c) {
             h.on_lstat = [c](const fs::path& p) -> std::optional<int> {
                 return p == c ? std::optional(EACCES) : std::nullopt;
             };
         }, "inspect cleanup root failed: Permission denied"},
        {"link root", "cache/to-a", [](HookedFs& h, const fs::path&) {
             h.on_remove_file = [](const fs::path&) -> std::optional<int> { return EPERM; };
         }, "remove cleanup entry failed: Operation not permitted"},
        {"file", "cache", [](HookedFs& h, const fs::path&) {
             h.on_remove_file = [](const fs::path& p) -> std::optional<int> {
                 return p.filename() == "b.txt" ? std::optional(EROFS) : std::nullopt;
             };
         }, "remove cache entry failed: Read-only file system"},
        {"folder", "cache", [](HookedFs& h, const fs::path&) {
             h.on_remove_dir = [](const fs::path& p) -> std::optional<int> {
                 return p.filename() == "deep" ? std::optional(EBUSY) : std::nullopt;
             };
         }, "remove cache directory failed: Device or resource busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        make_cache(dir / "cache");
        HookedFs hooked;
        c.hook(hooked, dir / "cache");
        auto removed = remove_tree(dir / c.root, hooked);
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error().message(), c.message);
    }
}

TEST_F(Relocation, RollbackNeverMovesOverSomethingNew) {
    make_cache(tmp / "moved");
    fs::create_directory(tmp / "former");
    auto refused = rollback_relocation(tmp / "moved", tmp / "former");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), E{E::DestinationExists{}});
    EXPECT_TRUE(exists_no_follow(tmp / "moved/a.bin"));

    fs::remove(tmp / "former");
    const auto tree = tree_of(tmp / "moved");
    ASSERT_TRUE(rollback_relocation(tmp / "moved", tmp / "former"));
    EXPECT_EQ(tree_of(tmp / "former"), tree);

    auto missing = rollback_relocation(tmp / "moved", tmp / "again");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), E{E::SourceMissing{}});
}

TEST_F(Relocation, TemporaryFolderNames) {
    auto made = create_relocation_temp_dir(tmp.path());
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(fs::is_directory(*made));
    EXPECT_EQ(made->parent_path(), tmp.path());
    const std::string prefix = ".tarvine-storage-relocation-" + std::to_string(::getpid()) + "-";
    EXPECT_TRUE(made->filename().native().starts_with(prefix)) << *made;
    EXPECT_TRUE(made->filename().native().ends_with(".tmp")) << *made;

    std::set<fs::path> tried;
    HookedFs taken;
    taken.on_create_dir = [&](const fs::path& p) -> std::optional<int> {
        tried.insert(p);
        return EEXIST;
    };
    auto exhausted = create_relocation_temp_dir(tmp.path(), taken);
    ASSERT_FALSE(exhausted);
    EXPECT_EQ(exhausted.error().message(), "could not allocate a temporary relocation directory");
    EXPECT_EQ(tried.size(), 128u);
    EXPECT_FALSE(tried.contains(*made));
}

TEST_F(Relocation, MoveWithinOneFileSystemRenames) {
    make_cache(tmp / "src");
    const auto tree = tree_of(tmp / "src");
    auto moved = relocate_cache(tmp / "src", tmp / "new/dst", cancel, save);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (RelocationOutcome{kCacheUsage, false}));
    EXPECT_EQ(tree_of(tmp / "new/dst"), tree);
    EXPECT_FALSE(exists_no_follow(tmp / "src"));
    EXPECT_EQ(persisted, (RelocationPlan{tmp / "src", tmp / "new/dst"}));
}

TEST_F(Relocation, MoveToAnotherFileSystemCopies) {
    make_cache(tmp / "src");
    const auto tree = tree_of(tmp / "src");
    std::error_code ec;
    const bool shm = fs::is_directory("/dev/shm", ec);
    std::optional<TempDir> other;
    if (shm) other.emplace("/dev/shm");
    const bool real = other && other->ok() && [&] {
        struct stat a {}, b {};
        return ::stat(tmp.path().c_str(), &a) == 0 && ::stat(other->path().c_str(), &b) == 0 &&
               a.st_dev != b.st_dev;
    }();
    const fs::path destination = real ? other->path() / "dst" : tmp / "dst";
    const HookedFs hooked = real ? HookedFs{} : cross_device(tmp / "src");

    auto moved = relocate_cache(tmp / "src", destination, cancel, save, hooked);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (RelocationOutcome{kCacheUsage, true}));
    EXPECT_EQ(tree_of(destination), tree);
    EXPECT_FALSE(exists_no_follow(tmp / "src"));
    for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
        EXPECT_FALSE(is_temp_name(entry.path())) << entry.path();
    }
}

TEST_F(Relocation, CopyRefusesSpecialFilesAndLeavesNoTemporaryFolder) {
    make_cache(tmp / "src");
    ASSERT_EQ(::mkfifo((tmp / "src/sub/pipe").c_str(), 0600), 0);
    const auto tree = tree_of(tmp / "src");
    const HookedFs hooked = cross_device(tmp / "src");

    auto moved = relocate_cache(tmp / "src", tmp / "dst", cancel, save, hooked);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().message(), "copy fallback encountered an unsupported file type");
    EXPECT_EQ(tree_of(tmp / "src"), tree);
    EXPECT_FALSE(exists_no_follow(tmp / "dst"));
    for (const auto& entry : fs::directory_iterator(tmp.path())) {
        EXPECT_FALSE(is_temp_name(entry.path())) << entry.path();
    }
    EXPECT_FALSE(persisted);

    // When the temporary folder cannot go either, both failures are named.
    HookedFs stuck = cross_device(tmp / "src");
    stuck.on_remove_dir = [](const fs::path& p) -> std::optional<int> {
        return is_temp_name(p) ? std::optional(EBUSY) : std::nullopt;
    };
    moved = relocate_cache(tmp / "src", tmp / "dst", cancel, save, stuck);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().message(),
              "copy fallback encountered an unsupported file type; temporary relocation cleanup "
              "failed: remove cache directory failed: Device or resource busy");
    EXPECT_EQ(tree_of(tmp / "src"), tree);
}

TEST_F(Relocation, FailedSaveUndoesTheMove) {
    struct Case {
        std::string name;
        bool copy;
        PersistRelocation persist;
        std::function<void(HookedFs&)> hook;
        std::string message;
        bool source_kept;  // false: the cache stays at the destination
    };
    const PersistRelocation refuse = [](const RelocationPlan&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("config.toml is read-only"));
    };
    const PersistRelocation panic = [](const RelocationPlan&) -> std::expected<void, std::string> {
        throw std::runtime_error("boom");
    };
    const Case cases[] = {
        {"rename", false, refuse, {}, "persisting relocated cache failed: config.toml is read-only", true},
        {"copy", true, refuse, {}, "persisting relocated cache failed: config.toml is read-only", true},
        {"panic", false, panic, {}, "persisting relocated cache failed: persistence callback panicked", true},
        {"rename back fails", false, refuse,
         [](HookedFs& h) {
             h.on_rename_noreplace = [](const fs::path& from) -> std::optional<int> {
                 return from.filename() == "dst" ? std::optional(EBUSY) : std::nullopt;
             };
         },
         "persisting relocated cache failed: config.toml is read-only; rollback failed: roll back "
         "cache rename failed: Device or resource busy",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        make_cache(dir / "src");
        const auto tree = tree_of(dir / "src");
        HookedFs hooked = c.copy ? cross_device(dir / "src") : HookedFs{};
        if (c.hook) c.hook(hooked);
        auto moved = relocate_cache(dir / "src", dir / "dst", cancel, c.persist, hooked);
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().message(), c.message);
        EXPECT_EQ(tree_of(dir / (c.source_kept ? "src" : "dst")), tree);
        EXPECT_FALSE(exists_no_follow(dir / (c.source_kept ? "dst" : "src")));
    }
}

TEST_F(Relocation, OldFolderThatCannotGoIsNamedWithTheCommittedMove) {
    make_cache(tmp / "src");
    HookedFs hooked = cross_device(tmp / "src");
    hooked.on_remove_file = [&](const fs::path& p) -> std::optional<int> {
        return p == tmp / "src/a.bin" ? std::optional(EACCES) : std::nullopt;
    };
    auto moved = relocate_cache(tmp / "src", tmp / "dst", cancel, save, hooked);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), (E{E::OldCleanupFailed{"remove cache entry failed: Permission denied",
                                                    kCacheUsage.bytes, kCacheUsage.files, true}}));
    EXPECT_EQ(moved.error().message(),
              "relocation committed, but old cache cleanup failed: remove cache entry failed: "
              "Permission denied");
    EXPECT_TRUE(persisted);
    EXPECT_TRUE(exists_no_follow(tmp / "dst/sub/deep/c"));
}

TEST_F(Relocation, CancelBetweenEntriesLeavesTheSourceAlone) {
    // Looks at entries of the cache: its eight entries while measuring,
    // then again while copying. Nothing is looked at once cancel is seen.
    constexpr int kWhileMeasuring = 1;
    constexpr int kWhileCopying = 9;
    for (const bool copy : {false, true}) {
        for (const int after : {kWhileMeasuring, kWhileCopying}) {
            SCOPED_TRACE(::testing::Message() << "copy " << copy << " after " << after);
            TempDir dir;
            make_cache(dir / "src");
            const auto tree = tree_of(dir / "src");
            std::atomic<bool> stop{false};
            int looks = 0;
            const std::string inside = (dir / "src").native() + "/";
            HookedFs hooked = copy ? cross_device(dir / "src") : HookedFs{};
            hooked.on_lstat = [&](const fs::path& p) -> std::optional<int> {
                if (p.native().starts_with(inside) && ++looks == after) stop = true;
                return std::nullopt;
            };
            auto moved = relocate_cache(dir / "src", dir / "dst", stop, save, hooked);
            if (!copy && after == kWhileCopying) {
                // A rename has nothing to cancel once measuring is done.
                ASSERT_TRUE(moved) << moved.error();
                continue;
            }
            ASSERT_FALSE(moved);
            EXPECT_EQ(moved.error(), E{E::Cancelled{}});
            EXPECT_EQ(looks, after);
            EXPECT_EQ(tree_of(dir / "src"), tree);
            EXPECT_FALSE(exists_no_follow(dir / "dst"));
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
        }
    }
}

// The cache registry's sequence: exclusive hold, relocation, new layout
// installed with the generation it planned from, hold released.
TEST_F(Relocation, RegistrySequenceKeepsWritersOut) {
    auto layout = StorageLayout::create(tmp / "media");
    ASSERT_TRUE(layout);
    make_cache(tmp / "media/proxies");
    auto shared = SharedStorageLayout::create(*layout);
    const fs::path destination = tmp / "fast/proxies";
    const auto wait_until = [&](const std::function<bool(const CacheGateState&)>& done) {
        while (!done(shared->gate_state(CacheId::Proxies))) std::this_thread::yield();
    };

    auto writer = shared->lease(CacheId::Proxies);
    ASSERT_TRUE(writer);
    std::atomic<bool> writer_done{false};
    std::atomic<bool> moved_while_writing{false};
    std::latch late_lease_waiting(1);
    const PersistRelocation slow_save = [&](const RelocationPlan&) -> std::expected<void, std::string> {
        late_lease_waiting.wait();
        return {};
    };

    std::jthread registry([&] {
        auto hold = shared->exclusive(CacheId::Proxies);
        moved_while_writing = !writer_done.load();
        const auto snap = shared->snapshot();
        auto moved = relocate_cache(hold->folder(), destination, cancel, slow_save);
        ASSERT_TRUE(moved) << moved.error();
        StorageLayout next = snap.layout;
        ASSERT_TRUE(next.set_override(CacheId::Proxies, destination));
        ASSERT_TRUE(shared->install(snap.generation, std::move(next)));
    });
    wait_until([](const CacheGateState& s) { return s.waiting_exclusive == 1; });
    // The move waits for the writer still writing into the old folder.
    std::ofstream(writer->folder() / "late.bin") << "written under the lease";
    writer_done = true;
    writer->release();

    wait_until([](const CacheGateState& s) { return s.exclusive; });
    std::optional<fs::path> late_folder;
    std::jthread late([&] { late_folder = shared->lease(CacheId::Proxies)->folder(); });
    wait_until([](const CacheGateState& s) { return s.waiting_leases == 1 || s.holders > 0; });
    EXPECT_EQ(shared->gate_state(CacheId::Proxies).holders, 0u);
    late_lease_waiting.count_down();
    registry.join();
    late.join();

    EXPECT_FALSE(moved_while_writing);
    EXPECT_EQ(late_folder, destination);
    EXPECT_TRUE(exists_no_follow(destination / "late.bin"));
    EXPECT_FALSE(exists_no_follow(tmp / "media/proxies"));
    EXPECT_EQ(shared->snapshot().generation, 1u);
}

}  // namespace
}  // namespace tarvine::storage
