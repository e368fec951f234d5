#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "tarvine/settings/known_folders.hpp"
#include "tarvine/settings/settings.hpp"
#include "test_support.hpp"

namespace tarvine::settings {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

Settings load_text(const TempDir& dir, std::string_view text) {
    const auto path = dir / "config.toml";
    write_file(path, text);
    auto loaded = load(path);
    EXPECT_TRUE(loaded.has_value()) << text << "\n" << (loaded ? "" : loaded.error());
    return loaded.value_or(Settings{});
}

TEST(SettingsLoad, MissingEmptyOrCommentOnlyFileGivesTheDefaults) {
    TempDir dir;
    auto missing = load(dir / "config.toml");
    ASSERT_TRUE(missing.has_value());
    const Settings& s = *missing;
    EXPECT_EQ(s.appearance.theme, Theme::DarkBlue);
    EXPECT_EQ(s.storage.download_quota_mib, 2048u);
    EXPECT_EQ(s.ai.source, AiSource::Local);
    EXPECT_EQ(s.ai.api_protocol, ApiProtocol::ChatCompletions);
    EXPECT_EQ(s.ai.reasoning_summary, ReasoningSummary::On);
    EXPECT_EQ(s.ai.autonomy, Autonomy::Ask);
    EXPECT_EQ(s.ai.base_url, "");
    EXPECT_EQ(s.ai.model, "");
    EXPECT_FALSE(s.ai.api_key || s.ai.api_key_env);
    EXPECT_FALSE(s.storage.root || s.storage.paths.luts || s.storage.paths.templates);
    EXPECT_TRUE(s.providers.empty());
    EXPECT_EQ(s.cloud.base_url, "");
    EXPECT_FALSE(s.ai_configured());

    for (std::string_view text : {"", "# only a comment\n\n   # another\r\n"}) {
        EXPECT_TRUE(load_text(dir, text) == s) << text;
    }
}

// Each case: a file and what it changes in the default record.
struct ReadCase {
    std::string_view file;
    std::function<void(Settings&)> expect;
};

void check_reads(const std::vector<ReadCase>& cases) {
    TempDir dir;
    for (const auto& c : cases) {
        Settings expected;
        c.expect(expected);
        EXPECT_TRUE(load_text(dir, c.file) == expected) << c.file;
    }
}

TEST(SettingsLoad, QuotaOutsideTheRangeOrOfAnotherTypeReadsAsTheDefault) {
    auto quota = [](std::uint64_t q) { return [q](Settings& s) { s.storage.download_quota_mib = q; }; };
    check_reads({
        {"[storage]\ndownload_quota_mib = 0\n", quota(2048)},
        {"[storage]\ndownload_quota_mib = 1048577\n", quota(2048)},
        {"[storage]\ndownload_quota_mib = -5\n", quota(2048)},
        {"[storage]\ndownload_quota_mib = 2048.5\n", quota(2048)},
        {"[storage]\ndownload_quota_mib = \"4096\"\n", quota(2048)},
        {"[storage]\ndownload_quota_mib = 1\n", quota(1)},
        {"[storage]\ndownload_quota_mib = 1048576\n", quota(1048576)},
        {"[storage]\ndownload_quota_mib = 4_096\n", quota(4096)},
        {"storage.download_quota_mib = 77\n", quota(77)},
    });
}

TEST(SettingsLoad, AiValuesAndTheirAliases) {
    auto custom = [](std::string url, std::string model) {
        return [=](Settings& s) {
            s.ai.source = AiSource::Custom;
            s.ai.base_url = url;
            s.ai.model = model;
        };
    };
    check_reads({
        {"[ai]\nbase_url = \"http://h\"\nmodel = \"m\"\n", custom("http://h", "m")},
        {"[ai]\nbase_url = \"http://h\"\nmodel = \"m\"\nsource = \"local\"\n",
         [](Settings& s) { s.ai.base_url = "http://h", s.ai.model = "m"; }},
        // Matching is exact: "Local" is not recognised, so the source is inferred.
        {"[ai]\nbase_url = \"http://h\"\nmodel = \"m\"\nsource = \"Local\"\n", custom("http://h", "m")},
        {"[ai]\nsource = \"\"\nbase_url = \" \\t\"\nmodel = \"m\"\n",
         [](Settings& s) { s.ai.base_url = " \t", s.ai.model = "m"; }},
        // Blank means Unicode white space too (U+3000 ideographic space).
        {"[ai]\nbase_url = \"http://h\"\nmodel = \"\u3000\"\n", [](Settings& s) {
             s.ai.base_url = "http://h";
             s.ai.model = "\u3000";
         }},
        {"[ai]\nbase_url = \" http://h \"\nmodel = \"m\"\nsource = 3\n", custom(" http://h ", "m")},
        {"[ai]\nsource = \"or\"\n", [](Settings& s) { s.ai.source = AiSource::OpenRouter; }},
        {"[ai]\nsource = \"openrouter\"\n", [](Settings& s) { s.ai.source = AiSource::OpenRouter; }},
        {"[ai]\nsource = \"advanced\"\n", [](Settings& s) { s.ai.source = AiSource::Custom; }},
        {"[ai]\nsource = \"endpoint\"\n", [](Settings& s) { s.ai.source = AiSource::Custom; }},
        {"[ai]\nsource = \"custom\"\napi_protocol = \"response\"\n", [](Settings& s) {
             s.ai.source = AiSource::Custom;
             s.ai.api_protocol = ApiProtocol::Responses;
         }},
        {"[ai]\napi_protocol = \"responses\"\n", [](Settings& s) { s.ai.api_protocol = ApiProtocol::Responses; }},
        {"[ai]\napi_protocol = \"Responses\"\n", [](Settings&) {}},
        {"[ai]\napi_protocol = \"chat-completions\"\n", [](Settings&) {}},
        {"[ai]\nreasoning_summary = \"none\"\n", [](Settings& s) { s.ai.reasoning_summary = ReasoningSummary::Off; }},
        {"[ai]\nreasoning_summary = \"off\"\n", [](Settings& s) { s.ai.reasoning_summary = ReasoningSummary::Off; }},
        {"[ai]\nreasoning_summary = \"auto\"\n", [](Settings&) {}},
        {"[ai]\nautonomy = \"full\"\n", [](Settings& s) { s.ai.autonomy = Autonomy::Full; }},
        {"[ai]\nautonomy = \"confirm\"\n", [](Settings&) {}},
        {"[ai]\napi_key = \"\"\napi_key_env = 5\n", [](Settings& s) { s.ai.api_key = ""; }},
        {"[appearance]\ntheme = \"ember\"\n", [](Settings& s) { s.appearance.theme = Theme::Ember; }},
        {"[appearance]\ntheme = \"default\"\n", [](Settings& s) { s.appearance.theme = Theme::Default; }},
        {"[appearance]\ntheme = \"Ember\"\n", [](Settings&) {}},
        {"[appearance]\ntheme = \"dark_blue\"\n", [](Settings&) {}},
        // Written inline, [ai] counts as absent: nothing is read and nothing inferred.
        {"ai = { base_url = \"http://h\", model = \"m\", source = \"or\" }\n", [](Settings&) {}},
        {"ai.base_url = \"http://h\"\nai.model = \"m\"\n", custom("http://h", "m")},
    });
}

TEST(SettingsLoad, StoragePathsMustBeNonBlankAbsoluteStrings) {
    check_reads({
        {"[storage]\nroot = \"relative/cache\"\n", [](Settings&) {}},
        {"[storage]\nroot = \"   \"\n", [](Settings&) {}},
        {"[storage]\nroot = 5\n", [](Settings&) {}},
        {"[storage]\nroot = \"/media/My Videos/cache\"\n",
         [](Settings& s) { s.storage.root = "/media/My Videos/cache"; }},
        {"[storage]\nroot = \" /lead\"\n", [](Settings&) {}},
        {"[storage.paths]\nluts = \"/l\"\nproxies = \"p\"\ntemplates = \"/t/\"\n", [](Settings& s) {
             s.storage.paths.luts = "/l";
             s.storage.paths.templates = "/t/";
         }},
        {"[storage]\npaths = { luts = \"/l\" }\n", [](Settings&) {}},
        {"[storage]\npaths.ai_models = \"/m\"\npaths.download = \"/d\"\npaths.catalog = \"/c\"\n"
         "paths.lottie = \"/o\"\npaths.analysis = \"/a\"\n",
         [](Settings& s) {
             s.storage.paths.ai_models = "/m";
             s.storage.paths.download = "/d";
             s.storage.paths.catalog = "/c";
             s.storage.paths.lottie = "/o";
             s.storage.paths.analysis = "/a";
         }},
    });
}

TEST(SettingsLoad, ProvidersAndCloud) {
    check_reads({
        {"[providers]\nfal = \"key\"\n", [](Settings&) {}},
        {"[providers]\nfal = { api_key = \"k\" }\n", [](Settings&) {}},
        {"[providers.fal]\napi_key_env = \"FAL_KEY\"\n[providers.\"my host\"]\napi_key = \"k\"\n"
         "[providers.empty]\n",
         [](Settings& s) {
             s.providers["fal"].api_key_env = "FAL_KEY";
             s.providers["my host"].api_key = "k";
             s.providers["empty"];
         }},
        {"[cloud]\nother = 1\n[account]\nbase_url = \"https://acct\"\n", [](Settings&) {}},
        {"[account]\nbase_url = \"https://acct\"\n", [](Settings& s) { s.cloud.base_url = "https://acct"; }},
        {"[cloud]\nbase_url = \"https://c\"\n[account]\nbase_url = \"https://acct\"\n",
         [](Settings& s) { s.cloud.base_url = "https://c"; }},
    });
}

TEST(SettingsLoad, ProviderKeyComesFromTheNamedVariableWhenSetAndNotEmpty) {
    TempDir dir;
    const Settings s = load_text(dir, "[providers.fal]\napi_key_env = \"TARVINE_TEST_FAL_KEY\"\n");
    const ProviderCredential fal = s.provider_credential("fal");
    ASSERT_EQ(fal.api_key_env, "TARVINE_TEST_FAL_KEY");
    {
        ScopedEnv env("TARVINE_TEST_FAL_KEY", "secret-1");
        EXPECT_EQ(fal.resolve_key(), "secret-1");
    }
    {
        ScopedEnv env("TARVINE_TEST_FAL_KEY", "");
        EXPECT_EQ(fal.resolve_key(), std::nullopt);
    }
    {
        ScopedEnv env("TARVINE_TEST_FAL_KEY", nullptr);
        EXPECT_EQ(fal.resolve_key(), std::nullopt);
    }
    {
        ScopedEnv env("TARVINE_TEST_FAL_KEY", "\xff\xfe");
        EXPECT_EQ(fal.resolve_key(), std::nullopt);
    }
    // A stored key wins when it is non-blank, and is returned untrimmed.
    ScopedEnv env("TARVINE_TEST_FAL_KEY", "from-env");
    EXPECT_EQ((ProviderCredential{" k ", "TARVINE_TEST_FAL_KEY"}.resolve_key()), " k ");
    EXPECT_EQ((ProviderCredential{"  ", "TARVINE_TEST_FAL_KEY"}.resolve_key()), "from-env");
    EXPECT_EQ((ProviderCredential{"", " "}.resolve_key()), std::nullopt);
    EXPECT_EQ(s.provider_credential("Fal"), ProviderCredential{});
}

TEST(SettingsLoad, AiConfigured) {
    struct Case {
        AiSource source;
        std::string base_url, model;
        std::optional<std::string> key, key_env;
        bool configured;
    };
    const Case cases[] = {
        {AiSource::OpenRouter, "", "m", "", std::nullopt, false},
        {AiSource::OpenRouter, "", "m", "", "   ", false},
        {AiSource::OpenRouter, "", "m", "", "OR_KEY", true},
        {AiSource::OpenRouter, "", "m", "k", std::nullopt, true},
        {AiSource::OpenRouter, "", " ", "k", std::nullopt, false},
        {AiSource::Local, "http://h", "m", std::nullopt, std::nullopt, true},
        {AiSource::Local, "http://h", "", std::nullopt, std::nullopt, false},
        {AiSource::Custom, "\t", "m", "k", std::nullopt, false},
    };
    for (const auto& c : cases) {
        Settings s;
        s.ai.source = c.source;
        s.ai.base_url = c.base_url;
        s.ai.model = c.model;
        s.ai.api_key = c.key;
        s.ai.api_key_env = c.key_env;
        EXPECT_EQ(s.ai_configured(), c.configured) << c.base_url << "|" << c.model << "|" << c.key_env.value_or("-");
    }
}

TEST(SettingsLoad, UnreadableOrMalformedFilesAreReported) {
    TempDir dir;
    const auto path = dir / "config.toml";
    struct Case {
        std::string_view text;
        std::string prefix;
    };
    const Case cases[] = {
        // Invalid UTF-8 is a read failure, even inside a comment.
        {"[ai]\nmodel = \"m\xff\"\n", "could not read " + path.string() + ": "},
        {"# caf\xe9\n", "could not read " + path.string() + ": "},
        {"[ai]\nmodel = \"a\"\nmodel = \"b\"\n", "could not parse " + path.string() + ": "},
        {"[ai]\n[ai]\n", "could not parse " + path.string() + ": "},
        {"[ai\n", "could not parse " + path.string() + ": "},
    };
    for (const auto& c : cases) {
        write_file(path, c.text);
        auto loaded = load(path);
        ASSERT_FALSE(loaded.has_value()) << c.text;
        EXPECT_EQ(loaded.error().rfind(c.prefix, 0), 0u) << loaded.error();
        EXPECT_GT(loaded.error().size(), c.prefix.size()) << "the reason is missing";
    }

    const auto folder = dir / "as-dir" / "config.toml";
    std::filesystem::create_directories(folder);
    auto loaded = load(folder);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), "could not read " + folder.string() + ": not a regular file");
}

TEST(SettingsLocation, ConfigPathFollowsHomeThenThePasswordEntry) {
    TempDir dir;
    {
        ScopedEnv home("HOME", dir.path().c_str());
        EXPECT_EQ(config_path(), dir.path() / ".tarvine" / "config.toml");
        EXPECT_EQ(agent_dir(), dir.path() / ".tarvine" / "agent");
    }
    passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "relative/home"}) {
        ScopedEnv env("HOME", home);
        EXPECT_EQ(config_path(), std::filesystem::path(entry->pw_dir) / ".tarvine" / "config.toml");
        EXPECT_EQ(known_folder_profile(), std::filesystem::path(entry->pw_dir));
    }
}

TEST(SettingsLocation, KnownFolders) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path().c_str());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    {
        ScopedEnv data("XDG_DATA_HOME", "not/absolute");
        EXPECT_EQ(known_folder_roaming_app_data(), dir.path() / ".local" / "share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(known_folder_roaming_app_data(), std::filesystem::path("/srv/data"));
    }

    EXPECT_EQ(known_folder_videos(), std::nullopt);  // no user-dirs.dirs
    std::filesystem::create_directories(dir / ".config");
    write_file(dir / ".config" / "user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/My Films\"\n");
    EXPECT_EQ(known_folder_videos(), std::nullopt);  // the folder does not exist
    std::filesystem::create_directories(dir / "My Films");
    EXPECT_EQ(known_folder_videos(), dir / "My Films");

    TempDir other;
    std::filesystem::create_directories(other / "v");
    write_file(other / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"" + (other / "v").string() + "\"\n");
    ScopedEnv xdg("XDG_CONFIG_HOME", other.path().c_str());
    EXPECT_EQ(known_folder_videos(), other / "v");
}

}  // namespace
}  // namespace tarvine::settings
