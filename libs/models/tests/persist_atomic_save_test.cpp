#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "tarvine/models/persist/atomic_save.hpp"
#include "tarvine/models/persist/project_records.hpp"

using namespace tarvine::models::persist;
namespace fs = std::filesystem;

namespace {

enum class Op { Stat, Create, Write, Chmod, Sync, Rename, Mkdir, RemoveFile, RemoveDir };

// The system's file system with chosen calls made to fail: a fault names the
// operation and which of its calls (1-based; 0 for every call) fails and how.
class FaultyFileSystem final : public tarvine::fs::PosixFileSystem {
public:
    using Base = tarvine::fs::PosixFileSystem;
    using EntryStat = tarvine::fs::EntryStat;
    using UniqueFd = tarvine::fs::UniqueFd;
    struct Fault {
        Op op;
        int call;
        IoError error;
    };
    std::vector<Fault> faults;
    std::optional<int> zero_write_call;                 // write accepts no bytes on this call
    std::map<int, EntryStat> status_on_call;            // lstat reports this instead
    mutable std::map<Op, int> calls;

    std::expected<EntryStat, IoError> lstat(const fs::path& p) const override {
        const int n = ++calls[Op::Stat];
        if (auto e = fault(Op::Stat, n)) return std::unexpected(*e);
        if (const auto it = status_on_call.find(n); it != status_on_call.end()) return it->second;
        return Base::lstat(p);
    }
    std::expected<UniqueFd, IoError> create_exclusive(const fs::path& p) const override {
        if (auto e = fault(Op::Create, ++calls[Op::Create])) return std::unexpected(*e);
        return Base::create_exclusive(p);
    }
    std::expected<std::size_t, IoError> write(int fd, std::span<const std::byte> bytes) const override {
        const int n = ++calls[Op::Write];
        if (auto e = fault(Op::Write, n)) return std::unexpected(*e);
        if (zero_write_call == n) return 0;
        // Small pieces, so that a save takes several writes.
        return Base::write(fd, bytes.subspan(0, std::min<std::size_t>(bytes.size(), 7)));
    }
    std::expected<void, IoError> set_permissions(int fd, std::uint32_t permissions) const override {
        if (auto e = fault(Op::Chmod, ++calls[Op::Chmod])) return std::unexpected(*e);
        return Base::set_permissions(fd, permissions);
    }
    std::expected<void, IoError> sync(int fd) const override {
        if (auto e = fault(Op::Sync, ++calls[Op::Sync])) return std::unexpected(*e);
        return Base::sync(fd);
    }
    std::expected<void, IoError> rename(const fs::path& from, const fs::path& to) const override {
        if (auto e = fault(Op::Rename, ++calls[Op::Rename])) return std::unexpected(*e);
        return Base::rename(from, to);
    }
    std::expected<void, IoError> create_dir(const fs::path& p, std::uint32_t mode) const override {
        if (auto e = fault(Op::Mkdir, ++calls[Op::Mkdir])) return std::unexpected(*e);
        return Base::create_dir(p, mode);
    }
    std::expected<void, IoError> remove_file(const fs::path& p) const override {
        if (auto e = fault(Op::RemoveFile, ++calls[Op::RemoveFile])) return std::unexpected(*e);
        return Base::remove_file(p);
    }
    std::expected<void, IoError> remove_dir(const fs::path& p) const override {
        if (auto e = fault(Op::RemoveDir, ++calls[Op::RemoveDir])) return std::unexpected(*e);
        return Base::remove_dir(p);
    }

private:
    std::optional<IoError> fault(Op op, int n) const {
        for (const Fault& f : faults) {
            if (f.op == op && (f.call == 0 || f.call == n)) return f.error;
        }
        return std::nullopt;
    }
};

const IoError kNoSpace{IoErrorKind::StorageFull, "No space left on device"};
const IoError kDenied{IoErrorKind::PermissionDenied, "Permission denied"};
const IoError kBusy{IoErrorKind::Other, "Device or resource busy"};
const IoError kTaken{IoErrorKind::AlreadyExists, "File exists"};

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tarvine-save-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        dest_ = dir_ / "project.tarvine";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::set<std::string> entries() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
        return out;
    }
    static std::uint32_t mode_of(const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    }

    // An old project in place; the save below must fail and leave it as it was.
    void expect_failure_keeps_old_file(FaultyFileSystem& ffs, const IoError& expected) {
        const std::string old = "{\n  \"old\": true\n}\n";
        put(dest_, old);
        ::chmod(dest_.c_str(), 0640);
        const auto r = atomic_write_project(ffs, dest_, "{\n  \"new\": true\n}\n");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), expected);
        EXPECT_EQ(get(dest_), old);
        EXPECT_EQ(mode_of(dest_), 0640U);
        EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"});
    }

    fs::path dir_;
    fs::path dest_;
};

}  // namespace

TEST_F(AtomicSave, NewFileIsCreatedAndNothingElseRemains) {
    ASSERT_TRUE(atomic_write_project(dest_, "{}\n").has_value());
    EXPECT_EQ(get(dest_), "{}\n");
    EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"});
}

TEST_F(AtomicSave, ReplacingKeepsThePermissions) {
    put(dest_, "old");
    ::chmod(dest_.c_str(), 0604);
    ASSERT_TRUE(atomic_write_project(dest_, "new bytes").has_value());
    EXPECT_EQ(get(dest_), "new bytes");
    EXPECT_EQ(mode_of(dest_), 0604U);
    EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"});
}

TEST_F(AtomicSave, SymbolicLinkIsRefusedAndLeftAlone) {
    const fs::path target = dir_ / "real.tarvine";
    put(target, "target bytes");
    fs::create_symlink(target, dest_);
    const auto r = atomic_write_project(dest_, "new");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::InvalidInput,
                                  "refusing to save through a symbolic-link project destination"}));
    EXPECT_TRUE(fs::is_symlink(dest_));
    EXPECT_EQ(fs::read_symlink(dest_), target);
    EXPECT_EQ(get(target), "target bytes");
    EXPECT_EQ(entries(), (std::set<std::string>{"project.tarvine", "real.tarvine"}));

    // A dangling link too: nothing may be created through it.
    fs::remove(target);
    EXPECT_EQ(atomic_write_project(dest_, "new").error().message,
              "refusing to save through a symbolic-link project destination");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(AtomicSave, DirectoryIsNotARegularFile) {
    fs::create_directory(dest_);
    EXPECT_EQ(atomic_write_project(dest_, "x").error(),
              (IoError{IoErrorKind::InvalidInput, "project destination is not a regular file"}));
    EXPECT_EQ(atomic_write_project("/", "x").error().message, "project destination is not a regular file");
}

TEST_F(AtomicSave, UninspectableDestination) {
    put(dir_ / "file", "x");
    const auto r = atomic_write_project(dir_ / "file" / "project.tarvine", "x");
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::Other, "could not inspect the project destination: Not a directory"}));
}

TEST_F(AtomicSave, BareFileNameSavesInTheCurrentDirectory) {
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    ASSERT_TRUE(atomic_write_project("bare.tarvine", "bare").has_value());
    EXPECT_EQ(get(dir_ / "bare.tarvine"), "bare");
    EXPECT_EQ(entries(), std::set<std::string>{"bare.tarvine"});
}

TEST_F(AtomicSave, SavesKilledAtRandomMomentsLeaveNothingTheNextSaveKeeps) {
    // Two whole projects, large enough that a save takes a while to write.
    auto project = tarvine::models::Project::make(std::string(1 << 20, 'a'), {30, 1});
    ASSERT_TRUE(project);
    const auto first = serialize_project_document(*project);
    project->name.assign(1 << 20, 'b');
    const auto second = serialize_project_document(*project);
    ASSERT_TRUE(first && second);

    std::mt19937 rng(7);
    int left_behind = 0;
    for (int round = 0; round < 80; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) (void)atomic_write_project(dest_, i % 2 == 0 ? *first : *second);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        left_behind = std::max(left_behind, static_cast<int>(entries().size()) - 1);
    }
    ASSERT_TRUE(atomic_write_project(dest_, *first));
    EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"}) << left_behind << " were left at most";
    const auto loaded = load_project(dest_);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->name, std::string(1 << 20, 'a'));
}

TEST_F(AtomicSave, SiblingNames) {
    auto& sys = system_file_system();
    const std::string pid = std::to_string(::getpid());
    const auto a = split_destination(sys, "/x/y/p.tarvine", "tmp");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->parent_path(), "/x/y");
    const std::string name = a->filename().string();
    EXPECT_EQ(name.rfind(".tarvine-project-tmp-" + pid + "-", 0), 0U) << name;
    const auto b = split_destination(sys, "p.tarvine", "backup");
    EXPECT_EQ(b->parent_path(), ".");
    EXPECT_EQ(b->filename().string().rfind(".tarvine-project-backup-" + pid + "-", 0), 0U);
    // Each name takes the next counter value.
    EXPECT_NE(split_destination(sys, "p", "tmp")->filename(), split_destination(sys, "p", "tmp")->filename());

    struct Case {
        const char* path;
        const char* message;
    };
    const Case refused[] = {
        {"", "project destination has no parent directory"},
        {"/", "project destination has no parent directory"},
        {"//", "project destination has no parent directory"},
        {"a/..", "project destination has no file name"},
        {"..", "project destination has no file name"},
        {".", "project destination has no file name"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(split_destination(sys, c.path, "tmp").error(), (IoError{IoErrorKind::InvalidInput, c.message}))
            << c.path;
    }
    EXPECT_EQ(split_destination(sys, "a/b/", "tmp")->parent_path(), "a");
}

TEST_F(AtomicSave, TakenTemporaryNamesAreSkippedUpTo128) {
    FaultyFileSystem ffs;
    for (int i = 1; i <= 127; ++i) ffs.faults.push_back({Op::Create, i, kTaken});
    ASSERT_TRUE(atomic_write_project(ffs, dest_, "after 127 taken names").has_value());
    EXPECT_EQ(get(dest_), "after 127 taken names");

    FaultyFileSystem full;
    full.faults.push_back({Op::Create, 0, kTaken});
    expect_failure_keeps_old_file(
        full, IoError{IoErrorKind::AlreadyExists, "could not allocate a unique temporary project file"});
    EXPECT_EQ(full.calls[Op::Create], 128);
}

TEST_F(AtomicSave, FailuresBeforeTheRenameLeaveTheOldFileUntouched) {
    struct Case {
        const char* name;
        FaultyFileSystem::Fault fault;
        IoError expected;
    };
    const Case cases[] = {
        {"create", {Op::Create, 1, kDenied},
         {IoErrorKind::PermissionDenied, "could not create a temporary project file: Permission denied"}},
        {"write", {Op::Write, 2, kNoSpace},
         {IoErrorKind::StorageFull, "could not write the temporary project: No space left on device"}},
        {"chmod", {Op::Chmod, 1, kDenied},
         {IoErrorKind::PermissionDenied, "could not preserve project file permissions: Permission denied"}},
        {"sync", {Op::Sync, 1, IoError{IoErrorKind::Other, "Input/output error"}},
         {IoErrorKind::Other, "could not sync the temporary project: Input/output error"}},
        {"second inspection", {Op::Stat, 2, kDenied},
         {IoErrorKind::PermissionDenied, "could not inspect the project destination: Permission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFileSystem ffs;
        ffs.faults.push_back(c.fault);
        expect_failure_keeps_old_file(ffs, c.expected);
    }
}

TEST_F(AtomicSave, WriteThatAcceptsNothingOrIsInterrupted) {
    FaultyFileSystem zero;
    zero.zero_write_call = 2;
    expect_failure_keeps_old_file(
        zero, IoError{IoErrorKind::WriteZero, "could not write the temporary project: failed to write whole buffer"});

    FaultyFileSystem interrupted;
    interrupted.faults.push_back({Op::Write, 1, IoError{IoErrorKind::Interrupted, "Interrupted system call"}});
    ASSERT_TRUE(atomic_write_project(interrupted, dest_, "0123456789abcdef").has_value());
    EXPECT_EQ(get(dest_), "0123456789abcdef");
}

TEST_F(AtomicSave, DestinationTurnedIntoALinkMeanwhile) {
    FaultyFileSystem ffs;
    ffs.status_on_call[2] = tarvine::fs::EntryStat{S_IFLNK | 0777};
    expect_failure_keeps_old_file(
        ffs, IoError{IoErrorKind::InvalidInput, "refusing to save through a symbolic-link project destination"});
}

TEST_F(AtomicSave, CleanupFailureIsReported) {
    FaultyFileSystem ffs;
    ffs.faults.push_back({Op::Sync, 1, IoError{IoErrorKind::Other, "Input/output error"}});
    ffs.faults.push_back({Op::RemoveFile, 1, kDenied});
    put(dest_, "old");
    const auto r = atomic_write_project(ffs, dest_, "new");
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::Other,
                                  "could not sync the temporary project: Input/output error; temporary project "
                                  "cleanup also failed: Permission denied; a temporary sibling may remain"}));
    EXPECT_EQ(get(dest_), "old");
    EXPECT_EQ(entries().size(), 2U);  // the temporary sibling stayed, as the text says
}

TEST_F(AtomicSave, RenameFailureWithoutAnOldFile) {
    FaultyFileSystem ffs;
    ffs.faults.push_back({Op::Rename, 1, kBusy});
    const auto r = atomic_write_project(ffs, dest_, "new");
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::Other,
                                  "could not atomically install the new project: Device or resource busy"}));
    EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicSave, RenameFailureGoesThroughTheBackup) {
    FaultyFileSystem ffs;
    ffs.faults.push_back({Op::Rename, 1, kBusy});
    put(dest_, "old");
    ::chmod(dest_.c_str(), 0640);
    ASSERT_TRUE(atomic_write_project(ffs, dest_, "new").has_value());
    EXPECT_EQ(get(dest_), "new");
    EXPECT_EQ(mode_of(dest_), 0640U);
    EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"});
    EXPECT_EQ(ffs.calls[Op::Rename], 3);

    // A backup that cannot be removed afterwards is not reported.
    FaultyFileSystem sticky;
    sticky.faults.push_back({Op::Rename, 1, kBusy});
    sticky.faults.push_back({Op::RemoveDir, 1, kDenied});
    ASSERT_TRUE(atomic_write_project(sticky, dest_, "newer").has_value());
    EXPECT_EQ(get(dest_), "newer");
}

TEST_F(AtomicSave, BackupPathFailures) {
    const std::string r = "atomic project replacement failed (Device or resource busy); ";
    struct Case {
        const char* name;
        std::vector<FaultyFileSystem::Fault> faults;
        IoError expected;
    };
    const Case cases[] = {
        {"backup directory refused",
         {{Op::Rename, 1, kBusy}, {Op::Mkdir, 1, kDenied}},
         {IoErrorKind::PermissionDenied,
          r + "rollback backup creation also failed: could not create a rollback backup for the project: "
              "Permission denied"}},
        {"backup names all taken",
         {{Op::Rename, 1, kBusy}, {Op::Mkdir, 0, kTaken}},
         {IoErrorKind::AlreadyExists,
          r + "rollback backup creation also failed: could not allocate a unique rollback backup for the "
              "project"}},
        {"old file cannot move",
         {{Op::Rename, 1, kBusy}, {Op::Rename, 2, kDenied}},
         {IoErrorKind::PermissionDenied,
          r + "moving the existing project to a rollback backup also failed: Permission denied; the existing "
              "project was left in place"}},
        {"old file cannot move, backup stays",
         {{Op::Rename, 1, kBusy}, {Op::Rename, 2, kDenied}, {Op::RemoveDir, 1, kBusy}},
         {IoErrorKind::PermissionDenied,
          r + "moving the existing project to a rollback backup also failed: Permission denied; the existing "
              "project was left in place; empty rollback-backup cleanup also failed: Device or resource busy; "
              "an empty sibling directory may remain"}},
        {"install fails, restored",
         {{Op::Rename, 1, kBusy}, {Op::Rename, 3, kNoSpace}},
         {IoErrorKind::StorageFull,
          "could not install the new project after creating a rollback backup: No space left on device; the "
          "original project was restored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFileSystem ffs;
        ffs.faults = c.faults;
        if (std::string(c.name) == "old file cannot move, backup stays") {
            const std::string old = "old";
            put(dest_, old);
            const auto res = atomic_write_project(ffs, dest_, "new");
            EXPECT_EQ(res.error(), c.expected);
            EXPECT_EQ(get(dest_), old);
            // Only the empty backup directory stayed behind.
            for (const auto& e : fs::directory_iterator(dir_)) {
                if (e.path() != dest_) {
                    EXPECT_TRUE(fs::is_directory(e.path()));
                    EXPECT_TRUE(fs::is_empty(e.path()));
                    fs::remove(e.path());
                }
            }
            continue;
        }
        expect_failure_keeps_old_file(ffs, c.expected);
    }
}

TEST_F(AtomicSave, InstallAndRestoreBothFailKeepsTheOldFileInTheBackup) {
    FaultyFileSystem ffs;
    ffs.faults = {{Op::Rename, 1, kBusy}, {Op::Rename, 3, kNoSpace}, {Op::Rename, 4, kDenied}};
    put(dest_, "old project");
    const auto r = atomic_write_project(ffs, dest_, "new");
    EXPECT_EQ(r.error(), (IoError{IoErrorKind::StorageFull,
                                  "could not install the new project after creating a rollback backup: No space "
                                  "left on device; restoring the original project failed: Permission denied; the "
                                  "original project was retained in a sibling backup"}));
    EXPECT_FALSE(fs::exists(dest_));
    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(dir_)) backups.push_back(e.path());
    ASSERT_EQ(backups.size(), 1U);
    EXPECT_EQ(backups[0].filename().string().rfind(".tarvine-project-backup-", 0), 0U);
    EXPECT_EQ(get(backups[0] / "original"), "old project");
}

TEST_F(AtomicSave, DocumentThatCannotBeWrittenNeverTouchesTheDisk) {
    put(dest_, "old project");
    JsonWriter nan_doc;
    nan_doc.begin_object();
    nan_doc.field_f32("speed", std::nanf(""));
    nan_doc.end_object();
    EXPECT_EQ(save_document(dest_, std::move(nan_doc)).error(),
              (IoError{IoErrorKind::InvalidData, "cannot save the non-finite number NaN at /speed"}));

    JsonWriter bad_path;
    bad_path.begin_object();
    bad_path.field_path("path", "/media/\xc3(.mp4");
    bad_path.end_object();
    EXPECT_EQ(save_document(dest_, std::move(bad_path)).error(),
              (IoError{IoErrorKind::Other, "path contains invalid UTF-8 characters"}));
    EXPECT_EQ(get(dest_), "old project");
    EXPECT_EQ(entries(), std::set<std::string>{"project.tarvine"});

    JsonWriter good;
    good.begin_object();
    good.field_f32("speed", 1.0f);
    good.end_object();
    ASSERT_TRUE(save_document(dest_, std::move(good)).has_value());
    EXPECT_EQ(get(dest_), "{\n  \"speed\": 1.0\n}\n");
}
