#include <gtest/gtest.h>

#include <random>

#include "tarvine/settings/settings.hpp"
#include "test_support.hpp"

namespace tarvine::settings {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Hand-written files. Every line marked FOREIGN belongs to no key the record
// owns and sits in no table a save may remove, so it must come through every
// save byte for byte and in order.
const std::vector<std::string> seeds = {
    "",
    "# FOREIGN top comment\n\n[ai]\nmodel = 'm'\nextra = 1 # FOREIGN\n",
    "# FOREIGN crlf\r\n[ai]\r\nbase_url = \"http://x\"\r\nforeign_key = true # FOREIGN\r\n[foreign]\r\nx = 1 # FOREIGN\r\n",
    "\xEF\xBB\xBF# FOREIGN bom\n[appearance]\ntheme = 'ember'\nfont = 'x' # FOREIGN\n",
    "ai.base_url = 'u'\nai.extra = 1 # FOREIGN\nstorage.root = '/r'\nstorage.keep = 2 # FOREIGN\n",
    "[ai]\nmodel = '''\nmulti\nline'''\n# FOREIGN after multi\nx = [1,\n  2, # FOREIGN in array ] \" '\n]\nafter = 1 # FOREIGN\nbase_url = [ \"x\", # ] odd\n ]\n",
    "ai = { model = 'm' }\n# FOREIGN\n[foreign]\nk = 'v' # FOREIGN\n",
    "[[ai]]\nmodel = 'a'\n[[ai]]\nmodel = 'b'\n[[foreign]]\nname = 'x' # FOREIGN\n[[foreign]]\nname = 'y' # FOREIGN\n",
    "[storage]\ndownload_quota_mib = 4_096\nroot = '/lit'\nother = 1 # FOREIGN\n[storage.paths]\nluts = '/l'\n",
    "[providers]\nnote = 'FOREIGN'\nfal = { api_key = 'x' }   # FOREIGN inline entry stays\n[providers.pexels]\napi_key = 'p'\n",
    "[account]\nbase_url = 'https://a'\n[cloud]\nregion = 'eu' # FOREIGN\n",
    "[ai]\nuse_account = true\nsource = 'or'\napi_protocol = 'responses'\nreasoning_summary = 'off'\nautonomy = 'full'\n"
    "[z]\nq = 1 # FOREIGN\n",
    "[storage.paths]\nproxies = '/p'\n[storage.other]\nk = 1 # FOREIGN\n",
    "[\"ai\"]\n\"model\" = \"m\"\n'foreign' = 1 # FOREIGN\n",
    "  [ ai ]  # FOREIGN header comment\n  model   =   \"m\"   # keep\n  zz = 'FOREIGN'\n",
    "[foreign]\nk = 1 # FOREIGN",
    "[providers.old]\napi_key = 'gone'\n[keep]\n# FOREIGN comment in keep\n",
    "# FOREIGN \u00fcn\u00efc\u00f6d\u00e9\n[appearance]\ntheme = \"dark_blue\"\nlabel = \"\u65e5\u672c\" # FOREIGN\n",
    "cloud.base_url = 'https://c'\ncloud.extra = 1 # FOREIGN\n",
    "[storage]\npaths.proxies = '/p'\nkeep = 1 # FOREIGN\n[appearance]\ntheme = \"default\" # mine\n",
    // Values that look like headers, comments or closing brackets.
    "[foreign]\ntricky = \"\"\"\n[ai]\nmodel = \"not this one\" \\\"\"\"\n\"\"\"  # FOREIGN end of tricky\n"
    "hash = \"a # b\" # FOREIGN\nwhen = 1979-05-27 07:32:00Z # FOREIGN\narr = [ \"]\", '[', { x = \"}\" } ] # FOREIGN\n"
    "lit = '''x''''' # FOREIGN\n[ai]\nmodel = \"\"\"m\"\"\"\"\" # after a quoted close\n",
};

std::vector<std::string> foreign_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find("FOREIGN") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

class RecordMaker {
public:
    explicit RecordMaker(unsigned seed) : rng_(seed) {}

    Settings make() {
        Settings s;
        s.ai.model = maybe_blank_text();
        s.ai.base_url = maybe_blank_text();
        const bool both_set = !s.ai.model.empty() && !s.ai.base_url.empty();
        // Local is written as no source, which reads back as Custom when both
        // base_url and model are set: the file cannot tell the two apart.
        s.ai.source = pick<AiSource>({AiSource::OpenRouter, AiSource::Custom, both_set ? AiSource::Custom : AiSource::Local});
        s.ai.api_protocol = pick<ApiProtocol>({ApiProtocol::ChatCompletions, ApiProtocol::Responses});
        s.ai.reasoning_summary = pick<ReasoningSummary>({ReasoningSummary::On, ReasoningSummary::Off});
        s.ai.autonomy = pick<Autonomy>({Autonomy::Ask, Autonomy::Full});
        s.ai.api_key = maybe_text();
        s.ai.api_key_env = maybe_text();
        s.appearance.theme = pick<Theme>({Theme::Default, Theme::Ember, Theme::DarkBlue});
        s.storage.root = maybe_path();
        s.storage.download_quota_mib = pick<std::uint64_t>({2048, 2048, 1, 4096, 1048576});
        for (auto* p : {&s.storage.paths.proxies, &s.storage.paths.analysis, &s.storage.paths.ai_models,
                        &s.storage.paths.download, &s.storage.paths.catalog, &s.storage.paths.luts,
                        &s.storage.paths.lottie, &s.storage.paths.templates}) {
            *p = coin() && coin() ? maybe_path() : std::nullopt;
        }
        for (const char* name : {"pexels", "pixabay", "my host", "\u00fc-name", ""}) {
            if (coin()) s.providers[name] = ProviderCredential{maybe_text(), maybe_text()};
        }
        s.cloud.base_url = coin() ? text() : "";
        return s;
    }

private:
    bool coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }

    template <class T>
    T pick(std::initializer_list<T> values) {
        std::uniform_int_distribution<std::size_t> d(0, values.size() - 1);
        return *(values.begin() + d(rng_));
    }

    std::string text() {
        static const std::vector<std::string> pieces = {"a", "Z", " ", "\"", "\\", "'", "\t", "\n", "\r", "\x01",
                                                        "\x7f", "\u00e9", "\u65e5", "\U0001F600", "#", "=", "[", "]",
                                                        "{", "\"\"\"", "'''", "http://h:1/v1"};
        std::string out;
        const int n = std::uniform_int_distribution<int>(0, 6)(rng_);
        for (int i = 0; i < n; ++i) out += pick_piece(pieces);
        return out;
    }

    std::string pick_piece(const std::vector<std::string>& pieces) {
        return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng_)];
    }

    std::string maybe_blank_text() { return coin() ? text() : ""; }
    std::optional<std::string> maybe_text() { return coin() ? std::optional<std::string>(text()) : std::nullopt; }

    std::optional<std::filesystem::path> maybe_path() {
        if (coin()) return std::nullopt;
        std::string p = "/" + text();
        // Blank or relative values are refused by the save; a path is
        // "/" followed by anything here, so it always stays absolute.
        return std::filesystem::path(p);
    }

    std::mt19937 rng_;
};

TEST(SettingsSaveProperty, SavesKeepForeignLinesReadBackAndAreStable) {
    TempDir dir;
    const auto path = dir / "config.toml";
    RecordMaker maker(20261218);
    for (std::size_t seed = 0; seed < seeds.size(); ++seed) {
        for (int round = 0; round < 12; ++round) {
            const Settings record = maker.make();
            write_file(path, seeds[seed]);
            const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);

            auto first = save(path, record);
            ASSERT_TRUE(first.has_value()) << where << ": " << first.error();
            const std::string once = read_file(path);
            EXPECT_EQ(foreign_lines(once), foreign_lines(seeds[seed])) << where << "\n" << once;

            auto loaded = load(path);
            ASSERT_TRUE(loaded.has_value()) << where << ": " << loaded.error();
            EXPECT_TRUE(*loaded == record) << where << "\n" << once;

            ASSERT_TRUE(save(path, record).has_value()) << where;
            EXPECT_EQ(read_file(path), once) << where << ": a second save changed the file";
        }
    }
}

}  // namespace
}  // namespace tarvine::settings
