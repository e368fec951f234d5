#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/cache_layout.hpp"
#include "app/logging.hpp"
#include "app/tests/app_support.hpp"
#include "drafts/known_folders.hpp"
#include "preview_worker/handle.hpp"
#include "ui_contract/main_window.hpp"

namespace tarvine::desktop::testing {
namespace {

using namespace std::chrono_literals;

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The detached proxy thread ends once the preview worker has; give it a
// moment.
std::vector<std::string> threads_after_settling() {
    for (int i = 0; i < 100; ++i) {
        if (AppProcess::live_worker_threads().empty()) break;
        std::this_thread::sleep_for(10ms);
    }
    return AppProcess::live_worker_threads();
}

using MainSequence = AppProcess;

TEST_F(MainSequence, StartsEveryWorkerInOrderAndEndsWithEveryThreadJoined) {
    app::MainHooks hooks;
    hooks.before_run = [](ui_contract::MainWindow& window, engine_session::EngineSession&) {
        QTimer::singleShot(150, [&window] {
            const QImage grab = window.window()->grabWindow();
            EXPECT_FALSE(grab.isNull());
#ifdef TARVINE_UI_GRABS_DIR
            std::filesystem::create_directories(TARVINE_UI_GRABS_DIR);
            grab.save(QStringLiteral(TARVINE_UI_GRABS_DIR "/main_window_started.png"));
#endif
        });
    };
    auto ran = run_and_close(std::move(hooks), 400);
    ASSERT_TRUE(ran) << ran.error();

    const long audio = log_->index_of("audio output unavailable, playback clock falls back to wall time: ");
    const long ready = log_->index_of("engine session ready");
    const long inventory = log_->index_of("download cache project inventory complete");
    ASSERT_GE(audio, 0);
    ASSERT_GT(ready, audio);
    ASSERT_GT(inventory, ready);
    EXPECT_TRUE(log_->find("engine session ready")[0].has_field("duration_ticks", "0"));
    const auto done = log_->find("download cache project inventory complete");
    EXPECT_TRUE(done[0].has_field("drafts", "0"));
    EXPECT_TRUE(done[0].has_field("protected_media", "0"));

    std::vector<std::string> started;
    for (const auto& e : log_->find("worker thread started")) {
        const auto at = e.text.find("thread=\"");
        started.push_back(e.text.substr(at + 8, e.text.size() - at - 9));
    }
    const std::vector<std::string> order = {
        "tarvine-thumbs",       "tarvine-strips", "tarvine-proxy", "tarvine-preview", "tarvine-cloud",
        "tarvine-templates",    "tarvine-ai-media", "tarvine-updates", "tarvine-text-presets",
        "tarvine-lottie",       "tarvine-sfx",    "tarvine-luts",  "tarvine-agent"};
    EXPECT_EQ(started, order);
    // Inventory before the workers that use the download cache.
    EXPECT_LT(inventory, log_->index_of("worker thread started thread=\"tarvine-cloud\""));

    const auto agent = log_->find("agent command received");
    ASSERT_EQ(agent.size(), 1u);
    EXPECT_TRUE(agent[0].has_field("command", "SyncProject"));

    EXPECT_TRUE(log_->find("worker did not stop in time").empty());
    EXPECT_TRUE(threads_after_settling().empty());
}

TEST_F(MainSequence, AnEditSentJustBeforeClosingIsInTheProjectFileAfterwards) {
    namespace pw = preview_worker;
    const std::filesystem::path file = base_ / "work" / "film.tarvine";
    std::filesystem::create_directories(file.parent_path());
    const std::string rules = "rules sent just before closing";
    app::MainHooks hooks;
    hooks.before_run = [&](ui_contract::MainWindow& window, engine_session::EngineSession& session) {
        const pw::PreviewHandle& preview = session.preview();
        {
            auto [tx, rx] = core::reply_channel<pw::SaveOutcome>();
            pw::ClaimFlag claim;
            auto saved = pw::request_claimed<pw::SaveOutcome>(preview, "save project",
                                                              pw::command::SaveProjectWithReply{file, std::move(tx), claim},
                                                              rx, claim, std::chrono::steady_clock::now() + 10s);
            ASSERT_TRUE(saved && *saved);
        }
        {
            auto [tx, rx] = core::reply_channel<pw::SessionOutcome>();
            pw::ClaimFlag claim;
            auto opened = pw::request_claimed<pw::SessionOutcome>(preview, "open project",
                                                                  pw::command::OpenProjectWithReply{file, std::move(tx), claim},
                                                                  rx, claim, std::chrono::steady_clock::now() + 10s);
            ASSERT_TRUE(opened && *opened);
        }
        // The edit and the close in one turn of the loop: no autosave can
        // come between them.
        QTimer::singleShot(150, [&window, preview, rules] {
            ASSERT_TRUE(preview.send(pw::command::SetProjectAttribute{rules}));
            // From the editor a close request goes back home; the second
            // one, from home, ends the program.
            window.window()->close();
            window.window()->close();
        });
    };
    auto ran = run_and_close(std::move(hooks), 5000);
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_NE(read_bytes(file).find(rules), std::string::npos);
    EXPECT_EQ(log_->find("project saved before exit").size(), 1u);
    EXPECT_TRUE(threads_after_settling().empty());
}

TEST_F(MainSequence, AMalformedSettingsFileIsLeftAsItWasAndDefaultsAreUsed) {
    const std::string broken = "[storage\nroot = \"/x\"\n";
    write_config(broken);
    std::optional<std::filesystem::path> download;
    app::MainHooks hooks;
    hooks.before_run = [&](ui_contract::MainWindow&, engine_session::EngineSession& session) {
        download = session.download_cache()->root();
    };
    auto ran = run_and_close(std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    const auto warned =
        log_->find("configuration could not be loaded; using in-memory defaults without overwriting it");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].level, spdlog::level::warn);
    EXPECT_TRUE(warned[0].has_field("path", config_file().string()));
    EXPECT_EQ(read_bytes(config_file()), broken);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->parent_path(), data_dir());
}

TEST_F(MainSequence, AnUnusableStorageRootFallsBackToTheDefaultFolders) {
    write_config("[storage]\nroot = \"/\"\n");
    std::optional<std::filesystem::path> download;
    app::MainHooks hooks;
    hooks.before_run = [&](ui_contract::MainWindow&, engine_session::EngineSession& session) {
        download = session.download_cache()->root();
    };
    auto ran = run_and_close(std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    const auto failed = log_->find("invalid cache storage layout; using default cache locations");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, spdlog::level::err);
    const auto bad = app::load_cache_layout(settings::StorageSettings{.root = "/"}, data_dir());
    ASSERT_FALSE(bad);
    EXPECT_TRUE(failed[0].has_field("error", bad.error().message()));
    const auto defaults = app::load_cache_layout(settings::StorageSettings{}, data_dir());
    ASSERT_TRUE(defaults);
    EXPECT_EQ(download, defaults->cache_dir(storage::CacheId::Download));
}

TEST_F(MainSequence, TheLargestQuotaThatFitsInBytesIsTaken) {
    constexpr std::uint64_t kLargest = (std::uint64_t{1} << 44) - 1;
    std::uint64_t bytes = 0;
    app::MainHooks hooks;
    hooks.settings_loaded = [](settings::Settings& s) { s.storage.download_quota_mib = kLargest; };
    hooks.before_run = [&](ui_contract::MainWindow&, engine_session::EngineSession& session) {
        bytes = session.download_cache()->quota();
    };
    auto ran = run_and_close(std::move(hooks), 50);
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(bytes, kLargest << 20);
}

TEST_F(MainSequence, AQuotaBeyondTheByteRangeEndsTheProgramWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            app::MainHooks hooks;
            hooks.settings_loaded = [](settings::Settings& s) {
                s.storage.download_quota_mib = std::uint64_t{1} << 44;
            };
            std::exit(app::exit_status(run_and_close(std::move(hooks))));
        },
        ::testing::ExitedWithCode(1), "Error: \"download cache quota exceeds byte range\"");
}

TEST(Logging, ASecondInstallStopsTheProcess) {
    EXPECT_DEATH(
        {
            app::init_logging();
            app::init_logging();
        },
        "Unable to install global subscriber");
}

TEST(Logging, EveryLineHasTheTimeLevelTargetMessageAndFieldsWhoeverMadeTheLogger) {
    ::setenv("NO_COLOR", "1", 1);
    ::unsetenv("SPDLOG_LEVEL");
    app::init_logging();
    ::testing::internal::CaptureStdout();
    // As a library makes its logger: over the default sinks, through the
    // registry, which hands it the registry's formatter.
    const auto& sinks = spdlog::default_logger()->sinks();
    auto library = std::make_shared<spdlog::logger>("tarvine_render::probe", sinks.begin(), sinks.end());
    spdlog::initialize_logger(library);
    library->info("probed media path=\"/a b\"");
    spdlog::default_logger()->debug("filtered out at the default level");
    spdlog::default_logger()->warn("after it");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z +(\w+) ([\w:]+): (.*))");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, line)) << lines[0];
    EXPECT_EQ(m[1], "info");
    EXPECT_EQ(m[2], "tarvine_render::probe");
    EXPECT_EQ(m[3], "probed media path=\"/a b\"");
    ASSERT_TRUE(std::regex_match(lines[1], m, line)) << lines[1];
    EXPECT_EQ(m[1], "warning");
    EXPECT_EQ(m[2], "tarvine_desktop");
}

TEST(KnownFolders, WithoutDataHomeOrProfileTheRootIsInTheTemporaryFolder) {
    ::setenv("TMPDIR", "/var/tmp/elsewhere", 1);
    EXPECT_EQ(app_data_dir_from(std::nullopt, std::nullopt), std::filesystem::path("/var/tmp/elsewhere/Tarvine"));
    EXPECT_EQ(app_data_dir_from(std::nullopt, std::filesystem::path("/home/u")), std::filesystem::path("/home/u/Tarvine"));
    EXPECT_EQ(app_data_dir_from(std::filesystem::path("/d"), std::filesystem::path("/home/u")),
              std::filesystem::path("/d/Tarvine"));
}

TEST(ErrorLine, TheDebugRenderingQuotesAndEscapes) {
    struct Case {
        std::string error;
        std::string shown;
    };
    const Case cases[] = {
        {"download cache quota exceeds byte range", "\"download cache quota exceeds byte range\""},
        {"a \"b\" c\\d", "\"a \\\"b\\\" c\\\\d\""},
        {"line\nnext\t\x01", "\"line\\nnext\\t\\u{1}\""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::debug_rendering(c.error), c.shown);
}

}  // namespace
}  // namespace tarvine::desktop::testing
