#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "opener/opener.hpp"

namespace tarvine::desktop::opener {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Opener : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvine-opener-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "clip one.mp4";
        std::ofstream(file_) << "x";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path file_;
};

std::string error_or(const std::expected<ExternalTarget, std::string>& r) {
    if (!r) return r.error();
    if (const Url* u = std::get_if<Url>(&r.value())) return "Url " + u->text;
    return "Path " + std::get<Path>(r.value()).path.string();
}

TEST_F(Opener, TargetsAreCheckedInOrder) {
    const std::string nbsp = "\u00A0";
    const std::string ideographic = "\u3000";
    const std::string valid = "https://example.com/";
    struct Case {
        std::string text;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"  https://example.com/  ", "Url https://example.com/"},
        {"  https://example.com/a b?q=1 \t\n", "external URL is malformed"},
        {" \u2003https://example.com/x\u3000 ", "Url https://example.com/x"},
        {"HTTPS://Example.com/Path", "Url HTTPS://Example.com/Path"},
        {"hTtP://a", "Url hTtP://a"},
        {"ftp://example.com/file", "external URLs must use http or https"},
        {"https://", "external URL is malformed"},
        {"http:// example.com", "external URL is malformed"},
        {"http://example.com/" + nbsp + "x", "external URL is malformed"},
        {"http://example.com/" + ideographic, "Url http://example.com/"},  // trimmed at the end
        {"http://a" + ideographic + "b", "external URL is malformed"},
        {"", "external target must not be empty"},
        {"   \t ", "external target must not be empty"},
        {valid + std::string(kMaxTargetChars - valid.size(), 'a'),
         "Url " + valid + std::string(kMaxTargetChars - valid.size(), 'a')},
        {valid + std::string(kMaxTargetChars + 1 - valid.size(), 'a'), "external target is too long"},
        {std::string("https://e.com/") + [] {
             std::string s;
             for (std::size_t i = 0; i < kMaxTargetChars + 1 - 14; ++i) s += "\u00E9";
             return s;
         }(),
         "external target is too long"},
        {"https://exa\tmple.com", "external target contains control characters"},
        {"https://example.com/\u0085x", "external target contains control characters"},
        {"https://example.com/\x7fx", "external target contains control characters"},
        {"https://example.com/\xff", "external target contains control characters"},
        {"videos/clip.mp4", "external path must be absolute"},
        {(dir_ / "missing.mp4").string(), "external path does not exist"},
        {"  " + file_.string() + " ", "Path " + file_.string()},
        {"/a://b", "external URLs must use http or https"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_or(parse_external_target(c.text)), c.result) << c.text.substr(0, 80);
    }
    // Two-byte characters count once: 8192 of them pass.
    std::string wide = "https://e.com/";
    for (std::size_t i = 0; i < kMaxTargetChars - 14; ++i) wide += "\u00E9";
    EXPECT_TRUE(parse_external_target(wide).has_value());
}

TEST_F(Opener, DanglingLinkDoesNotExist) {
    fs::create_symlink(dir_ / "gone", dir_ / "link");
    EXPECT_EQ(validate_path(dir_ / "link").error(), "external path does not exist");
    EXPECT_TRUE(validate_path(dir_).has_value());
}

// Ports that record what would have been started.
struct Recorder {
    bool bus_works = true;
    std::vector<std::string> shown;
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;

    Ports ports() {
        return Ports{[this](const std::string& program, const std::vector<std::string>& args)
                         -> std::expected<void, std::string> {
                         launched.emplace_back(program, args);
                         return {};
                     },
                     [this](const std::string& uri) {
                         shown.push_back(uri);
                         return bus_works;
                     }};
    }
};

TEST_F(Opener, RevealAndOpenReachTheDesktopOnlyWithCheckedTargets) {
    const std::string file_uri = "file://" + dir_.string() + "/clip%20one.mp4";
    {
        Recorder r;
        ASSERT_TRUE(reveal_path(file_, r.ports()));
        EXPECT_EQ(r.shown, std::vector<std::string>{file_uri});
        EXPECT_TRUE(r.launched.empty());
    }
    {
        // A folder is shown selected in its parent's window, not opened.
        Recorder r;
        ASSERT_TRUE(reveal_path(dir_, r.ports()));
        EXPECT_EQ(r.shown, std::vector<std::string>{"file://" + dir_.string()});
        EXPECT_TRUE(r.launched.empty());
    }
    {
        Recorder r;
        r.bus_works = false;
        ASSERT_TRUE(reveal_path(file_, r.ports()));
        ASSERT_EQ(r.launched.size(), 1U);
        EXPECT_EQ(r.launched[0].first, "xdg-open");
        EXPECT_EQ(r.launched[0].second, std::vector<std::string>{dir_.string()});
    }
    {
        Recorder r;
        EXPECT_EQ(reveal_path(dir_ / "missing", r.ports()).error(), "external path does not exist");
        EXPECT_EQ(reveal_path("relative/x", r.ports()).error(), "external path must be absolute");
        EXPECT_TRUE(r.shown.empty() && r.launched.empty());
    }
    {
        Recorder r;
        ASSERT_TRUE(open_external(Url{"https://example.com/a?b=\"c d\""}, r.ports()));
        ASSERT_EQ(r.launched.size(), 1U);
        EXPECT_EQ(r.launched[0].first, "xdg-open");
        EXPECT_EQ(r.launched[0].second, std::vector<std::string>{"https://example.com/a?b=\"c d\""});
    }
    {
        Recorder r;
        auto target = parse_external_target(file_.string());
        ASSERT_TRUE(target);
        fs::remove(file_);
        EXPECT_EQ(open_external(*target, r.ports()).error(), "external path does not exist");
        EXPECT_TRUE(r.launched.empty());
    }
}

TEST_F(Opener, FileManagerCallFailsWithoutASessionBus) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
    EXPECT_FALSE(system_ports().show_items("file://" + file_.string()));
}

// A PATH whose only xdg-open is a script that records its arguments, one per
// file, and then waits for the release file.
class RealLaunch : public Opener {
protected:
    void SetUp() override {
        Opener::SetUp();
        bin_ = dir_ / "bin";
        fs::create_directory(bin_);
        const fs::path script = bin_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" > '" << dir_.string() << "/args.'$$'.tmp'\n"
                              << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" << dir_.string()
                              << "/args.'$$'.tmp'\n"
                              << "/bin/mv '" << dir_.string() << "/args.'$$'.tmp' '" << dir_.string() << "/args.'$$\n"
                              << "while [ ! -e '" << dir_.string() << "/release' ] && [ -d '" << dir_.string()
                              << "' ]; do /bin/sleep 0.02; done\n"
                              << "printf x > '" << dir_.string() << "/done.'$$\n";
        fs::permissions(script, fs::perms::owner_all);
        saved_path_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        // The scripts hold the test's standard streams: they end before it.
        std::ofstream(dir_ / "release") << "";
        if (started_ > 0) wait_for("done.", started_);
        ::setenv("PATH", saved_path_.c_str(), 1);
        Opener::TearDown();
    }

    // The files of `prefix` once `count` exist; a watchdog ends the wait.
    std::vector<fs::path> wait_for(const std::string& prefix, std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::vector<fs::path> found;
        while (std::chrono::steady_clock::now() < deadline) {
            found.clear();
            for (const auto& e : fs::directory_iterator(dir_)) {
                const std::string name = e.path().filename().string();
                if (name.starts_with(prefix) && !name.ends_with(".tmp")) found.push_back(e.path());
            }
            if (found.size() >= count) return found;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "watchdog: " << found.size() << " of " << count << " " << prefix << " files";
        return found;
    }

    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path bin_;
    std::string saved_path_;
    std::size_t started_ = 0;  // scripts the test launched
};

TEST_F(RealLaunch, TheAddressIsOneArgumentAndLaunchDoesNotWait) {
    const std::string address = "https://example.com/a b?q=\"it's\"&x=$(id) `id`";
    ASSERT_TRUE(launch("xdg-open", {address}));
    started_ = 1;
    // The script still waits for the release, which only comes now.
    const auto args = wait_for("args.", 1);
    ASSERT_EQ(args.size(), 1U);
    EXPECT_EQ(slurp(args[0]), "1\n" + address + std::string(1, '\0'));
    EXPECT_FALSE(fs::exists(dir_ / "release"));
    std::ofstream(dir_ / "release") << "";
    wait_for("done.", 1);
    std::this_thread::sleep_for(50ms);
    // Nothing of ours is left to reap.
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(RealLaunch, FourThreadsLaunchAtOnce) {
    std::vector<std::expected<void, std::string>> results(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&results, i] { results[i] = launch("xdg-open", {"https://e.com/" + std::to_string(i)}); });
    }
    for (auto& t : threads) t.join();
    started_ = 4;
    for (const auto& r : results) EXPECT_TRUE(r.has_value()) << (r ? "" : r.error());
    EXPECT_EQ(wait_for("args.", 4).size(), 4U);
}

TEST_F(RealLaunch, AMissingOpenerIsReported) {
    ::setenv("PATH", (dir_ / "empty").c_str(), 1);
    const auto r = launch("xdg-open", {"https://example.com/"});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("could not launch the system opener: ")) << r.error();
    EXPECT_GT(r.error().size(), std::string_view("could not launch the system opener: ").size());
}

}  // namespace
}  // namespace tarvine::desktop::opener
