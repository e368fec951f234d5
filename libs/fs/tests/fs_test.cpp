#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tarvine/fs/atomic_replace.hpp"
#include "tarvine/fs/file_system.hpp"
#include "tarvine/fs/staging_dir.hpp"
#include "tarvine/fs/testing/faulty_file_system.hpp"
#include "tarvine/fs/utf8.hpp"

namespace tarvine::fs {
namespace {

using std::filesystem::path;

class SafeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvine-fs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static void put(const path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    static std::string get(const path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Every entry below the folder, relative, links not followed.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
            out.insert(e.path().lexically_relative(dir_).string());
        }
        return out;
    }

    path dir_;
};

TEST_F(SafeFiles, NonRegularEntriesAndOversizedFilesAreRefusedWithoutBlocking) {
    put(dir_ / "small", "12345");
    put(dir_ / "target", "secret");
    std::filesystem::create_symlink(dir_ / "target", dir_ / "link");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // A listening socket bound in the folder.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = (dir_ / "sock").string();
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    const IoError not_regular{IoErrorKind::InvalidInput, "not a regular file"};
    struct Case {
        path file;
        std::size_t cap;
        std::expected<std::string, IoError> expected;
    };
    const Case cases[] = {
        {dir_ / "small", 5, "12345"},
        {dir_ / "small", 4, std::unexpected(IoError{IoErrorKind::InvalidData, "file is larger than 4 bytes"})},
        {dir_ / "link", 100, std::unexpected(not_regular)},
        {dir_ / "fifo", 100, std::unexpected(not_regular)},
        {dir_ / "sock", 100, std::unexpected(not_regular)},
        {"/dev/zero", 100, std::unexpected(not_regular)},
        {dir_ / "none", 100, std::unexpected(IoError{IoErrorKind::NotFound, "No such file or directory"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_regular_file(system_file_system(), c.file, c.cap), c.expected) << c.file;
    }
    ::close(sock);
}

TEST_F(SafeFiles, ReadStopsAtTheCapWhenTheFileGrowsUnderIt) {
    // The size seen before reading says 2 bytes; the reads deliver more.
    class Growing : public PosixFileSystem {
    public:
        std::expected<EntryStat, IoError> fstat(int fd) const override {
            auto st = PosixFileSystem::fstat(fd);
            if (st) st->size = 2;
            return st;
        }
    } growing;
    put(dir_ / "grows", std::string(100, 'x'));
    EXPECT_EQ(read_regular_file(growing, dir_ / "grows", 10).error(),
              (IoError{IoErrorKind::InvalidData, "file is larger than 10 bytes"}));
}

// Reusing a cached file makes it the newest without touching what a link
// there points to, creating a missing file, or changing the access time.
TEST_F(SafeFiles, TouchSetsOnlyTheModifiedTimeOfAnExistingRegularFile) {
    const auto& sys = system_file_system();
    const path file = dir_ / "file";
    const path target = dir_ / "target";
    put(file, "x");
    put(target, "y");
    const struct timespec old_times[2] = {{1000, 0}, {2000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old_times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), old_times, 0), 0);
    ASSERT_EQ(::symlink(target.c_str(), (dir_ / "link").c_str()), 0);

    ASSERT_TRUE(sys.touch_modified(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1000);
    EXPECT_GT(st.st_mtim.tv_sec, 2000);

    EXPECT_EQ(sys.touch_modified(dir_ / "link").error().kind, IoErrorKind::FilesystemLoop);
    EXPECT_EQ(sys.touch_modified(dir_ / "missing").error().kind, IoErrorKind::NotFound);
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 2000);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(SafeFiles, NoReplaceRenameKeepsTheExistingFile) {
    put(dir_ / "a", "new");
    put(dir_ / "b", "old");
    const auto& sys = system_file_system();
    EXPECT_EQ(sys.rename_noreplace(dir_ / "a", dir_ / "b").error().kind, IoErrorKind::AlreadyExists);
    EXPECT_EQ(get(dir_ / "b"), "old");
    EXPECT_EQ(get(dir_ / "a"), "new");
    // A dangling link is an existing name too.
    std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "c");
    EXPECT_EQ(sys.rename_noreplace(dir_ / "a", dir_ / "c").error().kind, IoErrorKind::AlreadyExists);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
    ASSERT_TRUE(sys.rename_noreplace(dir_ / "a", dir_ / "d").has_value());
    EXPECT_EQ(get(dir_ / "d"), "new");
}

TEST_F(SafeFiles, AtomicReplaceRefusesALinkAtTheDestination) {
    put(dir_ / "real", "real bytes");
    std::filesystem::create_symlink(dir_ / "real", dir_ / "settings");
    EXPECT_EQ(atomic_replace(system_file_system(), dir_ / "settings", "new", "settings").error(),
              (IoError{IoErrorKind::InvalidInput, "refusing to save through a symbolic-link settings destination"}));
    EXPECT_EQ(get(dir_ / "real"), "real bytes");
    EXPECT_EQ(tree(), (std::set<std::string>{"real", "settings"}));
}

TEST_F(SafeFiles, AtomicReplaceFailingAtAnyStepLeavesTheOldFileByteIdentical) {
    const path dest = dir_ / "data.bin";
    // Bytes that are not text at all, and a mode that must survive.
    const std::string old("\0\x01\xff old", 7);
    const std::string failed = "atomic data replacement failed (Input/output error); ";
    struct Case {
        std::set<std::pair<std::string, int>> faults;
        std::string message;
    };
    // From the first rename on, the plain replace has failed and the road
    // through the rollback backup runs.
    const Case cases[] = {
        {{{"lstat", 1}}, "could not inspect the data destination: Input/output error"},
        {{{"create_exclusive", 1}}, "could not create a temporary data file: Input/output error"},
        {{{"write", 1}}, "could not write the temporary data: Input/output error"},
        {{{"set_permissions", 1}}, "could not preserve data file permissions: Input/output error"},
        {{{"sync", 1}}, "could not sync the temporary data: Input/output error"},
        {{{"lstat", 2}}, "could not inspect the data destination: Input/output error"},
        {{{"rename", 1}, {"lstat", 3}}, "could not inspect the data destination: Input/output error"},
        {{{"rename", 1}, {"create_dir", 1}},
         failed + "rollback backup creation also failed: could not create a rollback backup for the data: "
                  "Input/output error"},
        {{{"rename", 1}, {"rename", 2}},
         failed + "moving the existing data to a rollback backup also failed: Input/output error; the existing "
                  "data was left in place"},
        {{{"rename", 1}, {"rename", 3}},
         "could not install the new data after creating a rollback backup: Input/output error; the original "
         "data was restored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        put(dest, old);
        ::chmod(dest.c_str(), 0640);
        testing::FaultyFileSystem ffs;
        std::map<std::string, int> calls;
        ffs.fail_when = [&](std::string_view op, const path&) -> std::optional<int> {
            const std::string name(op);
            if (c.faults.contains({name, ++calls[name]})) return EIO;
            return std::nullopt;
        };
        const auto r = atomic_replace(ffs, dest, "brand new bytes", "data");
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_EQ(get(dest), old);
        struct stat st {};
        ::lstat(dest.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0640U);
        EXPECT_EQ(tree(), std::set<std::string>{"data.bin"});
    }
}

TEST_F(SafeFiles, AtomicReplaceWritesNewAndReplacedFiles) {
    const path dest = dir_ / "data.bin";
    ASSERT_TRUE(atomic_replace(system_file_system(), dest, "first", "data").has_value());
    EXPECT_EQ(get(dest), "first");
    ::chmod(dest.c_str(), 0604);
    ASSERT_TRUE(atomic_replace(system_file_system(), dest, "second", "data").has_value());
    EXPECT_EQ(get(dest), "second");
    struct stat st {};
    ::lstat(dest.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0604U);
    EXPECT_EQ(tree(), std::set<std::string>{"data.bin"});
}

TEST_F(SafeFiles, FailedStagingLeavesNothingBehind) {
    const path dest = dir_ / "out" / "pack";
    const path outside = dir_ / "outside";
    std::filesystem::create_directory(outside);
    put(outside / "keep", "keep");
    {
        auto staging = StagingDir::create(dest, "pack destination");
        ASSERT_TRUE(staging.has_value()) << staging.error().message;
        const std::string_view deep[] = {"a", "b", "c", "d", "e", "f.bin"};
        auto file = staging->create_file(deep);
        ASSERT_TRUE(file.has_value()) << file.error().message;
        ASSERT_EQ(::write(file->get(), "x", 1), 1);
        // Links inside the staging folder are removed as links, never followed.
        std::filesystem::create_directory_symlink(outside, staging->path() / "a" / "to-outside");
        std::filesystem::create_symlink(outside / "keep", staging->path() / "a" / "b" / "to-keep");
        // A link where a folder is wanted is refused, not followed.
        const std::string_view through[] = {"a", "to-outside", "x.bin"};
        EXPECT_EQ(staging->create_file(through).error().message, "cannot open folder a/to-outside: Not a directory");
    }
    EXPECT_EQ(tree(), (std::set<std::string>{"out", "outside", "outside/keep"}));
    EXPECT_EQ(get(outside / "keep"), "keep");
}

TEST_F(SafeFiles, StagingPublishesOnlyOverNothingOrAnEmptyFolder) {
    const path dest = dir_ / "pack";
    std::filesystem::create_directory(dest);
    put(dest / "mine", "mine");
    EXPECT_EQ(StagingDir::create(dest, "pack destination").error(),
              (IoError{IoErrorKind::AlreadyExists, "pack destination " + dest.string() + " already exists and is not empty"}));

    std::filesystem::remove(dest / "mine");
    auto staging = StagingDir::create(dest, "pack destination");
    ASSERT_TRUE(staging.has_value());
    const std::string_view name[] = {"f"};
    ASSERT_TRUE(staging->create_file(name).has_value());
    // Someone fills the destination before the publication: it stays theirs.
    put(dest / "late", "late");
    EXPECT_EQ(staging->publish().error().message, "pack destination " + dest.string() + " already exists and is not empty");
    std::filesystem::remove(dest / "late");
    ASSERT_TRUE(staging->publish().has_value());
    EXPECT_EQ(tree(), (std::set<std::string>{"pack", "pack/f"}));
}

TEST_F(SafeFiles, TreeRemovalRemovesLinksAsLinks) {
    // A deep tree whose links point outside it: they go, their targets stay.
    std::filesystem::create_directories(dir_ / "victim");
    put(dir_ / "victim" / "keep", "keep");
    std::filesystem::create_directories(dir_ / "a" / "b" / "c");
    put(dir_ / "a" / "b" / "c" / "f", "f");
    std::filesystem::create_directory_symlink(dir_ / "victim", dir_ / "a" / "b" / "to-victim");
    std::filesystem::create_symlink(dir_ / "victim" / "keep", dir_ / "a" / "b" / "c" / "to-keep");
    ASSERT_TRUE(remove_tree_at(AT_FDCWD, (dir_ / "a").string()).has_value());
    EXPECT_EQ(tree(), (std::set<std::string>{"victim", "victim/keep"}));
    // Nothing there is success; a file or a link is removed as it is.
    EXPECT_TRUE(remove_tree_at(AT_FDCWD, (dir_ / "a").string()).has_value());
    std::filesystem::create_directory_symlink(dir_ / "victim", dir_ / "l");
    ASSERT_TRUE(remove_tree_at(AT_FDCWD, (dir_ / "l").string()).has_value());
    EXPECT_EQ(tree(), (std::set<std::string>{"victim", "victim/keep"}));
}

// A process id that no process has: a child that has exited and was reaped.
pid_t dead_pid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(SafeFiles, OnlyTemporariesOfDeadSavesAreRemoved) {
    const std::string dead = std::to_string(dead_pid());
    const std::string self = std::to_string(::getpid());
    const path destination = dir_ / "project.tarvine";
    put(destination, "old");
    struct Entry {
        std::string name;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {".tarvine-project-tmp-" + dead + "-0", true},
        {".tarvine-project-tmp-" + dead + "-17", true},
        {".tarvine-project-tmp-" + self + "-3", false},      // a save of this process
        {".tarvine-project-tmp-1-3", false},                 // a running process
        {".tarvine-project-tmp-" + dead + "-4-x", false},    // not the name form
        {".tarvine-project-tmp-" + dead, false},
        {".tarvine-project-tmp--4", false},
        {".tarvine-settings-tmp-" + dead + "-1", false},     // another noun
        {".tarvine-project-backup-" + dead + "-1", false},   // a backup holds the old file
        {"notes.txt", false},
    };
    for (const Entry& e : entries) put(dir_ / e.name, "x");
    // A dead pid's temporary still locked: a process of that id elsewhere writes it.
    const std::string locked = ".tarvine-project-tmp-" + dead + "-99";
    put(dir_ / locked, "x");
    const int held = ::open((dir_ / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A link or a folder of the name form is no temporary of ours.
    std::filesystem::create_symlink(destination, dir_ / (".tarvine-project-tmp-" + dead + "-5"));
    std::filesystem::create_directory(dir_ / (".tarvine-project-tmp-" + dead + "-6"));

    EXPECT_EQ(remove_dead_temporaries(system_file_system(), destination, "project"), 2U);
    std::set<std::string> want = {"project.tarvine", locked, ".tarvine-project-tmp-" + dead + "-5",
                                  ".tarvine-project-tmp-" + dead + "-6"};
    for (const Entry& e : entries) {
        if (!e.removed) want.insert(e.name);
    }
    EXPECT_EQ(tree(), want);
    ::close(held);

    // The next save of the file clears what is left of dead saves.
    ASSERT_TRUE(atomic_replace(system_file_system(), destination, "new", "project"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / locked));
    EXPECT_EQ(get(destination), "new");
}

TEST(Utf8, ValidityAndLossyText) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string lossy;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ascii, longer than eight bytes", true, "plain ascii, longer than eight bytes"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xC0\xAF", false, r + r},               // overlong
        {"\xED\xA0\x80", false, r + r + r},       // surrogate
        {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
        {"ab\xE2\x82", false, "ab" + r},          // truncated: one maximal subpart
        {"\xFF", false, r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.lossy;
        EXPECT_EQ(utf8_lossy(c.bytes), c.lossy);
    }
}

}  // namespace
}  // namespace tarvine::fs
