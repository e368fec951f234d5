#include "tarvine/storage/layout.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>

#include "temp_dir.hpp"

namespace tarvine::storage {
namespace {

namespace fs = std::filesystem;
namespace tfs = tarvine::fs;
using testing::TempDir;
using E = StorageError;

TEST(CacheTable, ParsesOnlyExactTextForms) {
    EXPECT_EQ(CacheId::parse("download"), CacheId(CacheId::Download));
    for (const char* text : {"Download", "download-cache", "", "download ", "proxies/"}) {
        EXPECT_FALSE(CacheId::parse(text).has_value()) << text;
    }
    for (const CacheId id : CacheId::all()) EXPECT_EQ(CacheId::parse(id.text()), id) << id;
}

TEST(CacheTable, RowsInTableOrder) {
    struct Row {
        std::string_view text, label, folder, kind, tier;
    };
    const Row rows[] = {
        {"preview_frames", "Preview frames", "", "disposable", "memory"},
        {"library_thumbnails", "Library thumbnails", "", "disposable", "memory"},
        {"timeline_filmstrips", "Timeline filmstrips", "", "disposable", "memory"},
        {"timeline_waveforms", "Timeline waveforms", "", "disposable", "memory"},
        {"proxies", "Proxies", "proxies", "disposable", "disk"},
        {"analysis", "Media analysis", "analysis", "disposable", "disk"},
        {"ai_models", "AI models", "ai-models", "redownloadable", "disk"},
        {"download", "Downloads", "download-cache", "redownloadable", "disk"},
        {"catalog", "Catalog", "catalog-cache", "redownloadable", "disk"},
        {"luts", "LUTs", "luts", "redownloadable", "disk"},
        {"lottie", "Lottie assets", "lottie", "redownloadable", "disk"},
        {"templates", "Templates", "templates", "redownloadable", "disk"},
    };
    const auto all = CacheId::all();
    ASSERT_EQ(std::size(rows), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CacheId id = all[i];
        EXPECT_EQ(id.text(), rows[i].text);
        EXPECT_EQ(id.label(), rows[i].label);
        EXPECT_EQ(id.default_folder().value_or(""), rows[i].folder);
        EXPECT_EQ(cache_kind_text(id.kind()), rows[i].kind);
        EXPECT_EQ(cache_tier_text(id.tier()), rows[i].tier);
        EXPECT_EQ(id.index(), i);
    }
}

TEST(StorageErrorText, EveryVariantWordForWord) {
    const std::pair<E, std::string> cases[] = {
        {{E::Cancelled{}}, "storage operation cancelled"},
        {{E::NotAbsolute{"cache override"}}, "cache override must be absolute"},
        {{E::DangerousPath{"path is empty"}}, "dangerous storage path: path is empty"},
        {{E::UnknownOverride{}}, "unknown cache override"},
        {{E::NoDiskPath{CacheId::PreviewFrames}}, "cache preview_frames has no disk path"},
        {{E::DuplicateOverride{CacheId::Luts}}, "duplicate override for cache luts"},
        {{E::CachesOverlap{CacheId::Proxies, CacheId::Analysis}},
         "cache paths for proxies and analysis must not overlap"},
        {{E::RootIsSymlink{}}, "operation root must not be a symbolic link"},
        {{E::RootNotDirectory{}}, "operation root must be a directory"},
        {{E::SourceMissing{}}, "relocation source does not exist"},
        {{E::DestinationExists{}}, "relocation destination already exists"},
        {{E::RelocationOverlap{}}, "relocation source and destination must not overlap"},
        {{E::UnsupportedFileType{}}, "copy fallback encountered an unsupported file type"},
        {{E::UsageOverflow{}}, "storage usage accounting overflowed"},
        {{E::TempDirExhausted{}}, "could not allocate a temporary relocation directory"},
        {io_error("rename cache directory", EACCES), "rename cache directory failed: Permission denied"},
        {{E::PersistFailed{"disk full"}}, "persisting relocated cache failed: disk full"},
        {{E::PersistAndRollbackFailed{"a", "b"}},
         "persisting relocated cache failed: a; rollback failed: b"},
        {{E::TempCleanupFailed{"a", "b"}}, "a; temporary relocation cleanup failed: b"},
        {{E::OldCleanupFailed{"gone", 1, 2, true}},
         "relocation committed, but old cache cleanup failed: gone"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);

    EXPECT_EQ((LayoutGenerationError{LayoutGenerationError::Stale{3, 4}}.message()),
              "stale storage layout generation: expected 3, current 4");
    EXPECT_EQ(LayoutGenerationError{LayoutGenerationError::CannotAdvance{}}.message(),
              "storage layout generation cannot advance");
}

TEST(BoundedDisplayText, CutsAtCharacterBoundaries) {
    const std::string ascii300(300, 'x');
    const std::string e_acute = "\xC3\xA9";  // two bytes
    // 252 ASCII bytes, then a two-byte character spanning bytes 252 and 253.
    const std::string split = std::string(252, 'a') + e_acute + std::string(60, 'b');
    // A four-byte character that starts at byte 250 and runs to 253.
    const std::string split4 = std::string(250, 'a') + "\xF0\x9F\x8E\xAC" + std::string(60, 'b');
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {std::string(256, 'y'), std::string(256, 'y')},
        {ascii300, std::string(253, 'x') + "..."},
        {split, std::string(252, 'a') + "..."},
        {split4, std::string(250, 'a') + "..."},
        {std::string(251, 'a') + e_acute + std::string(60, 'b'),
         std::string(251, 'a') + e_acute + "..."},
    };
    for (const Case& c : cases) {
        const std::string got = bounded_display_text(c.in);
        EXPECT_EQ(got, c.out);
        EXPECT_LE(got.size(), 256u);
    }

    const E io{E::Io{"inspect cache layout path", tfs::IoError{tfs::IoErrorKind::Other, ascii300}}};
    EXPECT_EQ(io.message(), "inspect cache layout path failed: " + std::string(253, 'x') + "...");
}

TEST(ValidateCacheRoot, NormalisesOrRefuses) {
    struct Case {
        std::string in;
        bool allow_root;
        std::string out;  // empty when refused
        std::string message;
    };
    const Case cases[] = {
        {"/a/./b/../c", false, "/a/c", ""},
        {"//srv///Media/", false, "/srv/Media", ""},
        {"/a/../../b", false, "/b", ""},
        {"/..", false, "", "dangerous storage path: filesystem root is not allowed"},
        {"/", false, "", "dangerous storage path: filesystem root is not allowed"},
        {"/a/..", true, "/", ""},
        {"rel/dir", false, "", "cache override must be absolute"},
        {"./x", false, "", "cache override must be absolute"},
        {"", false, "", "dangerous storage path: path is empty"},
    };
    for (const Case& c : cases) {
        auto got = validate_cache_root(c.in, "cache override", c.allow_root);
        if (c.out.empty()) {
            ASSERT_FALSE(got) << c.in;
            EXPECT_EQ(got.error().message(), c.message) << c.in;
        } else {
            ASSERT_TRUE(got) << c.in << ": " << got.error();
            EXPECT_EQ(got->native(), c.out) << c.in;
        }
    }
}

TEST(PathsOverlap, WholeComponentsOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool overlap;
    };
    const Case cases[] = {
        {"/srv/a", "/srv/a", true},       {"/srv/a", "/srv/a/b", true},
        {"/srv/a/b", "/srv/a", true},     {"/srv/a", "/srv/ab", false},
        {"/srv/A", "/srv/a", false},      {"/srv/a/", "/srv/a", true},
        {"/", "/anything", true},         {"/srv/x/y", "/srv/y/x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(paths_overlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
}

TEST(StorageLayout, FoldersOfTheCaches) {
    auto layout = StorageLayout::create("/srv/Media");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->cache_dir(CacheId::AiModels), fs::path("/srv/Media/ai-models"));
    EXPECT_EQ(layout->cache_dir(CacheId::Catalog), fs::path("/srv/Media/catalog-cache"));

    ASSERT_TRUE(layout->set_override(CacheId::Proxies, "/fast/proxies/./"));
    EXPECT_EQ(layout->cache_dir(CacheId::Proxies), fs::path("/fast/proxies"));
    for (const CacheId id : CacheId::all()) {
        if (!id.on_disk()) {
            EXPECT_FALSE(layout->cache_dir(id)) << id;
            EXPECT_FALSE(layout->set_override(id, "/elsewhere/" + std::string(id.text()))) << id;
        }
    }

    auto replaced = layout->set_override(CacheId::Proxies, "/faster/proxies");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, fs::path("/fast/proxies"));
}

TEST(StorageLayout, RootItselfIsRefused) {
    auto layout = StorageLayout::create("/..");
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error().message(), "dangerous storage path: filesystem root is not allowed");
}

TEST(StorageLayout, RefusedOverridesLeaveTheLayoutUnchanged) {
    struct Case {
        CacheId id;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {CacheId::Proxies, "/srv/Media", "cache paths for proxies and analysis must not overlap"},
        {CacheId::Luts, "/srv/Media/download-cache/luts",
         "cache paths for luts and download must not overlap"},
        {CacheId::Catalog, "/other/dl/inner", "cache paths for catalog and download must not overlap"},
        {CacheId::Lottie, "/other", "cache paths for lottie and download must not overlap"},
        {CacheId::PreviewFrames, "/x", "cache preview_frames has no disk path"},
        {CacheId::Templates, "relative", "cache override must be absolute"},
        {CacheId::Templates, "/a/..", "dangerous storage path: filesystem root is not allowed"},
    };
    for (const Case& c : cases) {
        auto layout = StorageLayout::create("/srv/Media");
        ASSERT_TRUE(layout);
        // Download has moved elsewhere; its default folder still counts.
        ASSERT_TRUE(layout->set_override(CacheId::Download, "/other/dl"));
        ASSERT_TRUE(layout->set_override(c.id == CacheId::Templates ? CacheId::Analysis : CacheId::Templates,
                                         "/kept"));
        const StorageLayout before = *layout;
        auto got = layout->set_override(c.id, c.path);
        ASSERT_FALSE(got) << c.path;
        EXPECT_EQ(got.error().message(), c.message) << c.path;
        EXPECT_EQ(*layout, before) << c.path;
    }
}

TEST(StorageLayout, StartUpBuildsOverridesInTableOrder) {
    auto built = build_storage_layout("/srv/Media", {{CacheId::Templates, "/t/templates"},
                                                     {CacheId::Proxies, "/p/proxies"}});
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(built->cache_dir(CacheId::Proxies), fs::path("/p/proxies"));
    EXPECT_EQ(built->cache_dir(CacheId::Templates), fs::path("/t/templates"));

    // Proxies is set before luts, so the clash is reported from luts' side.
    auto clash = build_storage_layout("/srv/Media", {{CacheId::Luts, "/shared/x"},
                                                     {CacheId::Proxies, "/shared"}});
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().message(), "cache paths for luts and proxies must not overlap");
    EXPECT_EQ(build_storage_layout("relative", {}).error().message(),
              "storage root must be absolute");
}

class RealFolders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.ok()); }
    TempDir tmp;
};

TEST_F(RealFolders, ResolvesPhysicalRoots) {
    fs::create_directories(tmp / "real/cache");
    fs::create_directory_symlink(tmp / "real", tmp / "above");
    fs::create_directory_symlink(tmp / "real/cache", tmp / "cache-link");
    std::ofstream(tmp / "file") << "x";

    struct Case {
        fs::path in;
        fs::path out;  // empty when refused
        std::string message;
    };
    const Case cases[] = {
        {tmp / "real/cache", tmp / "real/cache", ""},
        {tmp / "missing/parent/cache", tmp / "missing/parent/cache", ""},
        {tmp / "above/cache", tmp / "real/cache", ""},
        {tmp / "above/new", tmp / "real/new", ""},
        {tmp / "cache-link", "", "operation root must not be a symbolic link"},
        {tmp / "file", "", "operation root must be a directory"},
        {tmp / "file/below", "", "operation root must be a directory"},
    };
    for (const Case& c : cases) {
        auto got = resolve_physical_root(c.in);
        if (c.out.empty()) {
            ASSERT_FALSE(got) << c.in;
            EXPECT_EQ(got.error().message(), c.message) << c.in;
        } else {
            ASSERT_TRUE(got) << c.in << ": " << got.error();
            EXPECT_EQ(*got, c.out) << c.in;
        }
    }
}

TEST_F(RealFolders, OverridesMeetingThroughALinkOverlapWhenResolved) {
    fs::create_directories(tmp / "media");
    fs::create_directories(tmp / "shared");
    fs::create_directory_symlink(tmp / "shared", tmp / "alias");
    auto layout = StorageLayout::create(tmp / "media");
    ASSERT_TRUE(layout);
    ASSERT_TRUE(layout->set_override(CacheId::Luts, tmp / "shared/x"));
    ASSERT_TRUE(layout->set_override(CacheId::Lottie, tmp / "alias/x/y"));

    auto resolved = layout->resolve_disk_caches();
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), (E{E::CachesOverlap{CacheId::Luts, CacheId::Lottie}}));

    ASSERT_TRUE(layout->set_override(CacheId::Lottie, tmp / "alias/other"));
    resolved = layout->resolve_disk_caches();
    ASSERT_TRUE(resolved) << resolved.error();
    ASSERT_EQ(resolved->size(), 8u);
    EXPECT_EQ((*resolved)[0], std::pair(CacheId(CacheId::Proxies), tmp / "media/proxies"));
    EXPECT_EQ((*resolved)[6], std::pair(CacheId(CacheId::Lottie), tmp / "shared/other"));
}

// Answers st_dev as if `mount` were a mounted volume; the rest is real.
class MountedFolder : public tfs::PosixFileSystem {
public:
    explicit MountedFolder(fs::path mount) : mount_(std::move(mount)) {}
    std::expected<tfs::EntryStat, tfs::IoError> stat(const fs::path& p) const override {
        return on_volume(p, PosixFileSystem::stat(p));
    }
    std::expected<tfs::EntryStat, tfs::IoError> lstat(const fs::path& p) const override {
        return on_volume(p, PosixFileSystem::lstat(p));
    }

private:
    std::expected<tfs::EntryStat, tfs::IoError> on_volume(
        const fs::path& p, std::expected<tfs::EntryStat, tfs::IoError> meta) const {
        if (meta && paths_overlap(p, mount_) && p.native().size() >= mount_.native().size()) {
            meta->device += 1;
        }
        return meta;
    }
    fs::path mount_;
};

TEST_F(RealFolders, AMountedVolumeIsARoot) {
    fs::create_directories(tmp / "media/usb");
    const MountedFolder mounted(tmp / "media/usb");

    auto got = resolve_physical_root(tmp / "media/usb", mounted);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), "dangerous storage path: filesystem root is not allowed");

    // A folder on the volume, or one still to be made there, is fine.
    fs::create_directories(tmp / "media/usb/proxies");
    for (const char* inside : {"media/usb/proxies", "media/usb/new"}) {
        auto ok = resolve_physical_root(tmp / inside, mounted);
        ASSERT_TRUE(ok) << inside << ": " << ok.error();
        EXPECT_EQ(*ok, tmp / inside);
    }
}

// Fails one call with the given errno.
class FailingStat : public tfs::PosixFileSystem {
public:
    std::expected<tfs::EntryStat, tfs::IoError> lstat(const fs::path& p) const override {
        if (p.filename() == "denied") return std::unexpected(tfs::IoError::from_errno(EACCES));
        return PosixFileSystem::lstat(p);
    }
    std::expected<fs::path, tfs::IoError> canonicalize(const fs::path& p) const override {
        if (p.filename() == "loop") return std::unexpected(tfs::IoError::from_errno(ELOOP));
        return PosixFileSystem::canonicalize(p);
    }
};

TEST_F(RealFolders, OperatingSystemFailuresNameTheirStep) {
    fs::create_directories(tmp / "loop");
    const FailingStat failing;
    auto denied = resolve_physical_root(tmp / "denied/cache", failing);
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().message(), "inspect cache layout path failed: Permission denied");
    auto loop = resolve_physical_root(tmp / "loop/cache", failing);
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().message(),
              "canonicalize cache layout ancestor failed: Too many levels of symbolic links");

    auto meta = metadata_if_exists(tmp / "denied", "inspect measurement root", failing);
    ASSERT_FALSE(meta);
    EXPECT_EQ(meta.error().message(), "inspect measurement root failed: Permission denied");
    auto absent = metadata_if_exists(tmp / "absent", "inspect measurement root", failing);
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->has_value());
}

TEST(AccumulateUsage, OverflowLeavesTheTotalUnchanged) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        StorageUsage start;
        std::uint64_t size;
        bool ok;
    };
    const Case cases[] = {
        {{10, 1}, 5, true},
        {{kMax - 5, 1}, 5, true},
        {{kMax - 5, 1}, 6, false},
        {{0, kMax}, 0, false},
    };
    for (const Case& c : cases) {
        StorageUsage usage = c.start;
        tfs::EntryStat meta;
        meta.size = c.size;
        auto got = accumulate_usage(usage, meta);
        EXPECT_EQ(got.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(usage, (StorageUsage{c.start.bytes + c.size, c.start.files + 1}));
        } else {
            EXPECT_EQ(got.error(), E{E::UsageOverflow{}});
            EXPECT_EQ(usage, c.start);
        }
    }
}

}  // namespace
}  // namespace tarvine::storage
