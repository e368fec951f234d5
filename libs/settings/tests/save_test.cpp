#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "../src/save_internal.hpp"
#include "tarvine/fs/file_system.hpp"
#include "tarvine/settings/settings.hpp"
#include "test_support.hpp"

namespace tarvine::settings {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::set<std::string> names_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

mode_t mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The real file system with single steps made to fail.
class FaultyFileSystem : public fs::PosixFileSystem {
public:
    bool every_name_taken = false;
    std::map<int, int> rename_errors;  // call number -> errno
    int sync_error = 0;
    int temp_remove_error = 0;
    mutable std::vector<std::filesystem::path> created;
    mutable int renames = 0;

    std::expected<fs::UniqueFd, fs::IoError> create_exclusive(const std::filesystem::path& p) const override {
        created.push_back(p);
        if (every_name_taken) return std::unexpected(fs::IoError::from_errno(EEXIST));
        return PosixFileSystem::create_exclusive(p);
    }
    std::expected<void, fs::IoError> sync(int fd) const override {
        if (sync_error != 0) return std::unexpected(fs::IoError::from_errno(sync_error));
        return PosixFileSystem::sync(fd);
    }
    std::expected<void, fs::IoError> rename(const std::filesystem::path& from,
                                            const std::filesystem::path& to) const override {
        if (auto it = rename_errors.find(renames++); it != rename_errors.end()) {
            return std::unexpected(fs::IoError::from_errno(it->second));
        }
        return PosixFileSystem::rename(from, to);
    }
    std::expected<void, fs::IoError> remove_file(const std::filesystem::path& p) const override {
        if (temp_remove_error != 0 && p.filename().string().find("tarvine-tmp") != std::string::npos) {
            return std::unexpected(fs::IoError::from_errno(temp_remove_error));
        }
        return PosixFileSystem::remove_file(p);
    }
};

std::string pid_text() { return std::to_string(::getpid()); }

Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}

TEST(SettingsSave, NewFileHoldsOnlyAiAndAppearanceWhileTheRecordHoldsDefaults) {
    TempDir dir;
    const auto folder = dir / "home" / ".tarvine";
    const auto path = folder / "config.toml";
    ASSERT_TRUE(save(path, Settings{}).has_value());
    EXPECT_EQ(read_file(path), "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n");
    // The file may come to hold API keys: private file in a private folder.
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"config.toml"});
    EXPECT_TRUE(load(path).value() == Settings{});
}

// Each case: the file before, the record saved, the file after.
struct EditCase {
    std::string_view name;
    std::string_view before;
    std::function<void(Settings&)> record;
    std::string_view after;
};

TEST(SettingsSave, EditsOnlyTheKeysTheRecordOwns) {
    const EditCase cases[] = {
        {"comments, foreign keys and unchanged values keep their bytes",
         "# my settings\n[ai]   # hand-made\nmodel   =   'm'  # pinned\nmy_flag = true\n\nbase_url = \"old\"\n",
         [](Settings& s) { s.ai.source = AiSource::Custom, s.ai.model = "m", s.ai.base_url = "http://new"; },
         "# my settings\n[ai]   # hand-made\nmodel   =   'm'  # pinned\nmy_flag = true\n\nbase_url = \"http://new\"\n"
         "source = \"custom\"\n"
         "\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"inline [ai] becomes a standard table",
         "ai = { model = \"m\", x = 1 }\n[appearance]\ntheme = \"ember\"\n",
         [](Settings& s) { s.ai.model = "m2", s.appearance.theme = Theme::Ember; },
         "[appearance]\ntheme = \"ember\"\n\n[ai]\nbase_url = \"\"\nmodel = \"m2\"\n"},
        {"[account] and use_account go; defaults remove their keys",
         "[ai]\nsource = \"or\"\napi_protocol = \"responses\"\nreasoning_summary = \"off\"\nautonomy = \"full\"\n"
         "use_account = true\nbase_url = \"\"\nmodel = \"\"\n[account]\nbase_url = \"https://a\"\n# acct\n"
         "[appearance]\ntheme = \"dark-blue\"\n",
         [](Settings&) {},
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"non-default ai values are written",
         "[ai]\nsource = \"or\"\n",
         [](Settings& s) {
             s.ai.source = AiSource::OpenRouter;
             s.ai.api_protocol = ApiProtocol::Responses;
             s.ai.reasoning_summary = ReasoningSummary::Off;
             s.ai.autonomy = Autonomy::Full;
             s.ai.api_key = "";
             s.ai.api_key_env = "OR_KEY";
         },
         "[ai]\nsource = \"openrouter\"\nbase_url = \"\"\nmodel = \"\"\napi_protocol = \"responses\"\n"
         "reasoning_summary = \"off\"\napi_key = \"\"\napi_key_env = \"OR_KEY\"\nautonomy = \"full\"\n"
         "\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"quota 2048 empties [storage], which then goes",
         "[storage]\ndownload_quota_mib = 4096\n[storage.paths]\nluts = \"/l\"\n[appearance]\ntheme = \"default\"\n",
         [](Settings& s) { s.appearance.theme = Theme::Default; },
         "[appearance]\ntheme = \"default\"\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n"},
        {"[storage] with a foreign key stays",
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[storage]\ndownload_quota_mib = 4096\nmine = 1\n"
         "[appearance]\ntheme = \"dark-blue\"\n",
         [](Settings&) {},
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n[storage]\nmine = 1\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"equal values in other forms are left alone; new paths reuse the dotted prefix",
         "[ai]\nbase_url = ''\nmodel = \"\"\"\n\"\"\"\n[appearance]\ntheme = 'dark-blue'\n"
         "[storage]\ndownload_quota_mib = 4_096\n  paths.proxies = \"/p\" # fast disk\n",
         [](Settings& s) {
             s.ai.model = "";
             s.storage.download_quota_mib = 4096;
             s.storage.paths.proxies = "/p";
             s.storage.paths.luts = "/My LUTs/\"x\"";
         },
         "[ai]\nbase_url = ''\nmodel = \"\"\"\n\"\"\"\n[appearance]\ntheme = 'dark-blue'\n"
         "[storage]\ndownload_quota_mib = 4_096\n  paths.proxies = \"/p\" # fast disk\n"
         "  paths.luts = \"/My LUTs/\\\"x\\\"\"\n"},
        {"a value is replaced in place, its comment kept; strings are escaped",
         "[ai]\nmodel = '''\nold\n'''   # the model\nbase_url = \"\"\n[appearance]\ntheme = \"dark-blue\"\n",
         [](Settings& s) { s.ai.model = "a\"b\\c\td\x01\x7f\u00e9\n"; },
         "[ai]\nmodel = \"a\\\"b\\\\c\\td\\u0001\\u007F\u00e9\\n\"   # the model\nbase_url = \"\"\n"
         "[appearance]\ntheme = \"dark-blue\"\n"},
        {"providers: a new one, a stale one gone, non-tables kept",
         "[providers]\nnote = \"mine\"\n[providers.old]\napi_key = \"k\"\n# about old\n[providers.fal]\napi_key = \"f\"\n",
         [](Settings& s) {
             s.providers["fal"].api_key_env = "FAL";
             s.providers["my host"].api_key = "h";
         },
         "[providers]\nnote = \"mine\"\n[providers.fal]\napi_key_env = \"FAL\"\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n"
         "\n[appearance]\ntheme = \"dark-blue\"\n\n[providers.\"my host\"]\napi_key = \"h\"\n"},
        {"the last provider gone takes [providers] with it",
         "[providers.fal]\napi_key = \"f\"\n[ai]\nbase_url = \"\"\nmodel = \"\"\n",
         [](Settings&) {},
         "[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"cloud: set, then an empty one removes the key and the emptied table",
         "[cloud]\nbase_url = \"https://old\"\n",
         [](Settings& s) { s.cloud.base_url = "https://new"; },
         "[cloud]\nbase_url = \"https://new\"\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"array tables under an owned name are replaced",
         "[[ai]]\nmodel = \"a\"\n[ai.extra]\nk = 1\n[[ai]]\nmodel = \"b\"\n[other]\nk = 2\n",
         [](Settings&) {},
         "[other]\nk = 2\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n"},
        {"CRLF stays CRLF; a missing final line break is added before appending",
         "[ai]\r\nmodel = \"m\"\r\n[x]\r\nk = 1",
         [](Settings& s) { s.ai.model = "m"; },
         "[ai]\r\nmodel = \"m\"\r\nbase_url = \"\"\r\n[x]\r\nk = 1\r\n\r\n[appearance]\r\ntheme = \"dark-blue\"\r\n"},
        {"dotted tables at the top take dotted keys",
         "ai.model = \"m\" # top\nstorage.keep = true\n",
         [](Settings& s) {
             s.ai.model = "m";
             s.storage.root = "/r";
         },
         "ai.model = \"m\" # top\nai.base_url = \"\"\nstorage.keep = true\nstorage.root = \"/r\"\n"
         "\n[appearance]\ntheme = \"dark-blue\"\n"},
    };
    TempDir dir;
    const auto path = dir / "config.toml";
    for (const auto& c : cases) {
        write_file(path, c.before);
        const Settings record = with(c.record);
        auto saved = save(path, record);
        ASSERT_TRUE(saved.has_value()) << c.name << ": " << saved.error();
        EXPECT_EQ(read_file(path), c.after) << c.name;
        auto loaded = load(path);
        ASSERT_TRUE(loaded.has_value()) << c.name;
        EXPECT_TRUE(*loaded == record) << c.name;
    }
}

TEST(SettingsSave, RefusalsLeaveTheFileByteIdentical) {
    TempDir dir;
    const auto path = dir / "config.toml";
    const std::string shown = path.string();
    struct Case {
        std::string_view file;
        std::function<void(Settings&)> record;
        std::string message;
    };
    const std::string good = "# keep\n[ai]\nmodel = 'm'\n";
    const Case cases[] = {
        {good, [](Settings& s) { s.storage.download_quota_mib = 0; },
         "storage.download_quota_mib must be between 1 and 1048576 MiB"},
        {good, [](Settings& s) { s.storage.download_quota_mib = 1048577; },
         "storage.download_quota_mib must be between 1 and 1048576 MiB"},
        {good, [](Settings& s) { s.storage.paths.luts = "luts"; }, "storage.paths.luts must be an absolute path"},
        {good, [](Settings& s) { s.storage.root = ""; }, "storage.root must be an absolute path"},
        {good, [](Settings& s) { s.storage.paths.templates = "/t\xff"; },
         "storage.paths.templates is not valid UTF-8 and cannot be written to TOML"},
        {"[ai]\nmodel = 'a'\nmodel = 'b'\n", [](Settings&) {},
         "could not parse " + shown + ": the existing configuration is malformed"},
        // A value the record holds that TOML cannot carry.
        {good, [](Settings& s) { s.ai.model = "\xc3"; }, "could not validate generated configuration for " + shown},
    };
    for (const auto& c : cases) {
        write_file(path, c.file);
        auto saved = save(path, with(c.record));
        ASSERT_FALSE(saved.has_value()) << c.message;
        EXPECT_EQ(saved.error(), c.message);
        EXPECT_EQ(read_file(path), c.file) << c.message;
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"config.toml"});
    }
    write_file(path, "[ai]\nmodel = \"\xff\"\n");
    auto unreadable = save(path, Settings{});
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().rfind("could not read " + shown + ": ", 0), 0u) << unreadable.error();
    EXPECT_EQ(save_storage_settings(path, Settings{}).error(), "storage settings could not be saved");

    // An update whose load fails saves nothing: defaults never overwrite a file.
    const std::string malformed = "[ai]\nmodel = \"a\"\nmodel = \"b\"\n";
    write_file(path, malformed);
    bool changed = false;
    auto updated = update(path, [&](Settings&) { changed = true; });
    ASSERT_FALSE(updated.has_value());
    EXPECT_EQ(updated.error().rfind("could not parse " + shown + ": ", 0), 0u) << updated.error();
    EXPECT_FALSE(changed);
    EXPECT_EQ(read_file(path), malformed);
}

TEST(SettingsSave, TemporaryNamesCarryTheProcessIdAndACounter) {
    EXPECT_EQ(detail::sibling_name("/home/u/.tarvine/config.toml", "tmp", 4242, 0),
              "/home/u/.tarvine/.config.toml.tarvine-tmp-4242-0");
    EXPECT_EQ(detail::sibling_name("config.toml", "backup", 7, 12), ".config.toml.tarvine-backup-7-12");

    TempDir dir;
    const auto path = dir / "config.toml";
    FaultyFileSystem fs;
    ASSERT_TRUE(save(path, Settings{}, fs).has_value());
    // Each test runs in its own process, so this is the process's first name.
    ASSERT_FALSE(fs.created.empty());
    EXPECT_EQ(fs.created.front(), dir / (".config.toml.tarvine-tmp-" + pid_text() + "-0"));

    write_file(path, "# mine\n");
    FaultyFileSystem taken;
    taken.every_name_taken = true;
    auto saved = save(path, Settings{}, taken);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "could not allocate a unique temporary configuration beside " + path.string());
    EXPECT_EQ(taken.created.size(), 128u);
    EXPECT_EQ(read_file(path), "# mine\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"config.toml"});
}

TEST(SettingsSave, InstallFailuresSayWhatHappenedToTheExistingFile) {
    const std::string original = "# original\n[ai]\nmodel = \"m\"\n";
    struct Case {
        std::string_view name;
        bool target_exists;
        std::map<int, int> rename_errors;
        int sync_error;
        int temp_remove_error;
        std::string message;  // {p}: the path, {b}: the backup; empty: success
        std::string file_after;  // "-": no file
        bool backup_kept;
    };
    const std::string saved_text = "# original\n[ai]\nmodel = \"new\"\nbase_url = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n";
    const Case cases[] = {
        {"rename fails, nothing to recover", false, {{0, EXDEV}}, 0, 0,
         "could not install configuration at {p} with an atomic rename: Invalid cross-device link; the destination "
         "was absent, so no existing configuration required recovery",
         "-", false},
        {"rename fails, the backup route succeeds", true, {{0, EXDEV}}, 0, 0, "", saved_text, false},
        {"install after the backup fails, the original is restored", true, {{0, EXDEV}, {1, EIO}}, 0, 0,
         "could not install the new configuration at {p} after backing up the existing file: Input/output error; "
         "the original configuration was restored",
         original, false},
        {"the rollback fails too", true, {{0, EXDEV}, {1, EIO}, {2, EACCES}}, 0, 0,
         "could not install the new configuration at {p} after backing up the existing file: Input/output error; "
         "rollback failed: Permission denied; the destination may be missing, and the original configuration "
         "backup was retained at {b}",
         "-", true},
        {"sync fails and so does the cleanup", true, {}, EIO, EACCES,
         "could not sync temporary configuration for {p}: Input/output error; temporary-file cleanup also failed for "
         "{t}; the temporary file may remain",
         original, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir / "config.toml";
        if (c.target_exists) write_file(path, original);
        FaultyFileSystem fs;
        fs.rename_errors = c.rename_errors;
        fs.sync_error = c.sync_error;
        fs.temp_remove_error = c.temp_remove_error;
        auto saved = save(path, with([](Settings& s) { s.ai.model = "new"; }), fs);

        std::string expected = c.message;
        auto fill = [&](std::string_view hole, const std::string& value) {
            if (auto at = expected.find(hole); at != std::string::npos) expected.replace(at, hole.size(), value);
        };
        fill("{p}", path.string());
        std::optional<std::filesystem::path> backup;
        std::optional<std::filesystem::path> temp;
        for (const auto& n : names_in(dir.path())) {
            if (n.find("tarvine-backup") != std::string::npos) backup = dir / n;
            if (n.find("tarvine-tmp") != std::string::npos) temp = dir / n;
        }
        if (backup) fill("{b}", backup->string());
        if (temp) fill("{t}", temp->string() + ": Permission denied");

        if (expected.empty()) {
            EXPECT_TRUE(saved.has_value()) << c.name << ": " << saved.error();
        } else {
            ASSERT_FALSE(saved.has_value()) << c.name;
            EXPECT_EQ(saved.error(), expected) << c.name;
        }
        if (c.file_after == "-") {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        } else {
            EXPECT_EQ(read_file(path), c.file_after) << c.name;
        }
        EXPECT_EQ(backup.has_value(), c.backup_kept) << c.name;
        if (backup) {
            EXPECT_EQ(read_file(*backup), original) << c.name;
        }
        // Only a failed cleanup leaves the temporary file behind.
        EXPECT_EQ(temp.has_value(), c.temp_remove_error != 0) << c.name;
    }
}

TEST(SettingsSave, TheBackupNeverReplacesAFileThatHoldsItsName) {
    TempDir dir;
    const auto path = dir / "config.toml";
    write_file(path, "# original\n");
    // Another process holds the first backup name (counter 0 went to the
    // temporary file).
    const std::string squatter_name = ".config.toml.tarvine-backup-" + pid_text() + "-1";
    write_file(dir / squatter_name, "not ours\n");
    FaultyFileSystem fs;
    fs.rename_errors = {{0, EXDEV}};
    auto saved = save(path, Settings{}, fs);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(read_file(dir / squatter_name), "not ours\n");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"config.toml", squatter_name}));
    EXPECT_EQ(read_file(path),
              "# original\n\n[ai]\nbase_url = \"\"\nmodel = \"\"\n\n[appearance]\ntheme = \"dark-blue\"\n");
}

TEST(SettingsSave, ModesAndLinksOfTheExistingFileAreKept) {
    TempDir dir;
    const auto path = dir / "config.toml";
    write_file(path, "[ai]\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(save(path, Settings{}).has_value());
    EXPECT_EQ(mode_of(path), 0640u);

    // A settings file kept in a dotfiles folder and linked into place.
    std::filesystem::create_directories(dir / "dotfiles");
    std::filesystem::create_directories(dir / "home" / ".tarvine");
    write_file(dir / "dotfiles" / "tarvine.toml", "# versioned\n");
    const auto link = dir / "home" / ".tarvine" / "config.toml";
    std::filesystem::create_symlink("../../dotfiles/tarvine.toml", link);
    ASSERT_TRUE(save(link, with([](Settings& s) { s.ai.model = "m"; })).has_value());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(dir / "dotfiles" / "tarvine.toml"),
              "# versioned\n\n[ai]\nbase_url = \"\"\nmodel = \"m\"\n\n[appearance]\ntheme = \"dark-blue\"\n");
    EXPECT_EQ(names_in(dir / "dotfiles"), std::set<std::string>{"tarvine.toml"});
    EXPECT_EQ(names_in(dir / "home" / ".tarvine"), std::set<std::string>{"config.toml"});
}

TEST(SettingsSave, ConcurrentUpdatesKeepEachOthersFields) {
    TempDir dir;
    const auto path = dir / "config.toml";
    constexpr int rounds = 200;
    std::string failure_a;
    std::string failure_b;
    std::thread a([&] {
        for (int i = 0; i < rounds; ++i) {
            auto r = update(path, [i](Settings& s) { s.ai.model = "model-" + std::to_string(i); });
            if (!r && failure_a.empty()) failure_a = r.error();
        }
    });
    std::thread b([&] {
        for (int i = 0; i < rounds; ++i) {
            auto r = update(path, [i](Settings& s) { s.storage.download_quota_mib = static_cast<std::uint64_t>(i + 1); });
            if (!r && failure_b.empty()) failure_b = r.error();
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(failure_a, "");
    EXPECT_EQ(failure_b, "");
    auto loaded = load(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->ai.model, "model-199");
    EXPECT_EQ(loaded->storage.download_quota_mib, 200u);
}

}  // namespace
}  // namespace tarvine::settings
