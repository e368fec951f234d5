#include "tarvine/render/transactional_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;
namespace tf = tarvine::render::transactional_file;
using tarvine::fs::IoError;
using tarvine::fs::IoErrorKind;

class ExportStaging : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (stdfs::temp_directory_path() / "tarvine-staging-XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(dir_, ec);
    }

    static void write(const stdfs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string read(const stdfs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the folder other than `keep`.
    std::vector<std::string> leftovers(const std::string& keep = "") const {
        std::vector<std::string> names;
        for (const auto& e : stdfs::directory_iterator(dir_)) {
            if (e.path().filename() != keep) names.push_back(e.path().filename().string());
        }
        return names;
    }

    stdfs::path dir_;
};

TEST_F(ExportStaging, RefusesBadDestinationsBeforeCreatingAnything) {
    stdfs::create_directory(dir_ / "folder");
    write(dir_ / "target.mp4", "x");
    stdfs::create_symlink(dir_ / "target.mp4", dir_ / "link.mp4");
    ::mkfifo((dir_ / "pipe.mp4").c_str(), 0600);
    const std::string ext64(64, 'e');
    // 63 ASCII letters and one character outside the basic plane: 65 units.
    const std::string ext65_wide = std::string(63, 'e') + "\xF0\x9F\x8E\xAC";
    struct Case {
        stdfs::path destination;
        std::string text;
    };
    const Case cases[] = {
        {"/", "export destination has no file name"},
        {dir_ / "folder" / "", "export destination has no file name"},
        {dir_ / ".", "export destination file name is not a single path component"},
        {dir_ / "folder", "export destination exists but is not a regular file"},
        {dir_ / "link.mp4", "export destination exists but is not a regular file"},
        {dir_ / "pipe.mp4", "export destination exists but is not a regular file"},
        {dir_ / ("clip." + ext64 + "e"), "export destination extension is too long"},
        {dir_ / ("clip." + ext65_wide), "export destination extension is too long"},
    };
    for (const auto& c : cases) {
        auto s = tf::stage_export(c.destination);
        ASSERT_FALSE(s.has_value()) << c.destination;
        EXPECT_EQ(s.error(), (IoError{IoErrorKind::InvalidInput, c.text})) << c.destination;
    }
    EXPECT_EQ(leftovers().size(), 4U);
    EXPECT_EQ(read(dir_ / "target.mp4"), "x");

    auto kept = tf::stage_export(dir_ / ("clip." + ext64));
    ASSERT_TRUE(kept.has_value()) << kept.error();
    EXPECT_EQ(kept->file().filename(), "export." + ext64);
}

TEST_F(ExportStaging, NamesFolderAndFileAndResolvesRelativeDestinations) {
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    auto s = tf::stage_export("out.mp4");
    ASSERT_TRUE(s.has_value()) << s.error();
    EXPECT_EQ(s->destination(), dir_ / "out.mp4");
    EXPECT_EQ(s->directory().parent_path(), dir_);
    const std::string name = s->directory().filename().string();
    EXPECT_EQ(name.size(), 74U);
    EXPECT_EQ(name.rfind(".tarvine-export-", 0), 0U);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef-", 16), std::string::npos) << name;
    EXPECT_EQ(s->file(), s->directory() / "export.mp4");
    EXPECT_TRUE(stdfs::is_regular_file(s->file()));
    EXPECT_EQ(stdfs::status(s->directory()).permissions() & stdfs::perms::all, stdfs::perms::owner_all);

    auto plain = tf::stage_export(dir_ / "noext");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->file().filename(), "export");
    EXPECT_NE(plain->directory(), s->directory());
}

TEST_F(ExportStaging, CommitReplacesTheDestinationKeepingItsModeAndLeavesNothing) {
    const stdfs::path dest = dir_ / "movie.mp4";
    write(dest, "old");
    ASSERT_EQ(::chmod(dest.c_str(), 0600), 0);
    auto s = tf::stage_export(dest);
    ASSERT_TRUE(s.has_value());
    write(s->file(), "new");
    ASSERT_TRUE(tf::commit_export(std::move(*s)).has_value());
    EXPECT_EQ(read(dest), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dest.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600U);
    EXPECT_EQ(leftovers("movie.mp4"), std::vector<std::string>{});
}

TEST_F(ExportStaging, DroppingOrFailingLeavesTheDestinationAsItWas) {
    const stdfs::path dest = dir_ / "movie.mp4";
    write(dest, "old");
    {
        auto s = tf::stage_export(dest);
        ASSERT_TRUE(s.has_value());
        write(s->file(), "partial");
    }
    EXPECT_EQ(read(dest), "old");
    EXPECT_EQ(leftovers("movie.mp4"), std::vector<std::string>{});

    // The staging file swapped for a folder while encoding.
    auto s = tf::stage_export(dest);
    ASSERT_TRUE(s.has_value());
    stdfs::remove(s->file());
    stdfs::create_directory(s->file());
    auto r = tf::commit_export(std::move(*s));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(),
              (IoError{IoErrorKind::InvalidInput, "export staging path is not a regular file after encoding"}));
    EXPECT_EQ(read(dest), "old");
    EXPECT_EQ(leftovers("movie.mp4"), std::vector<std::string>{});
}

// The rename fails: the staged file goes, the destination stays.
class FailingRename : public tarvine::fs::PosixFileSystem {
public:
    std::expected<void, IoError> rename(const stdfs::path&, const stdfs::path&) const override {
        return std::unexpected(IoError{IoErrorKind::PermissionDenied, "Permission denied"});
    }
};

TEST_F(ExportStaging, AFailedRenameRemovesTheStagedFile) {
    const stdfs::path dest = dir_ / "movie.mp4";
    write(dest, "old");
    FailingRename fs;
    auto s = tf::stage_export(dest, fs);
    ASSERT_TRUE(s.has_value());
    write(s->file(), "new");
    auto r = tf::commit_export(std::move(*s));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, IoErrorKind::PermissionDenied);
    EXPECT_EQ(read(dest), "old");
    EXPECT_EQ(leftovers("movie.mp4"), std::vector<std::string>{});
}

}  // namespace
