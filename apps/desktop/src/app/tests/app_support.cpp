#include "app/tests/app_support.hpp"

#include <unistd.h>

#include <QQuickWindow>
#include <QTimer>

#include <cstdlib>
#include <fstream>

#include "app/logging.hpp"
#include "ui_contract/main_window.hpp"

namespace tarvine::desktop::testing {

void AppProcess::SetUp() {
    base_ = std::filesystem::temp_directory_path() / ("tarvine-app-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base_);
    home_ = base_ / "home";
    data_ = base_ / "data";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(data_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SPDLOG_LEVEL", "debug", 1);
    ::setenv("NO_COLOR", "1", 1);
    app::init_logging();
    log_ = std::make_unique<LogCapture>();
}

void AppProcess::TearDown() { std::filesystem::remove_all(base_); }

void AppProcess::write_config(const std::string& text) const {
    std::filesystem::create_directories(config_file().parent_path());
    std::ofstream(config_file(), std::ios::binary) << text;
}

std::expected<void, std::string> AppProcess::run_and_close(app::MainHooks hooks, int close_after_ms) {
    auto before = std::move(hooks.before_run);
    hooks.before_run = [before = std::move(before), close_after_ms](ui_contract::MainWindow& window,
                                                                   engine_session::EngineSession& session) {
        if (before) before(window, session);
        QTimer::singleShot(close_after_ms, [&window] { window.window()->close(); });
    };
    static char name[] = "tarvine";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    return app::run(argc, argv, std::move(hooks));
}

std::vector<std::string> AppProcess::live_worker_threads() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("tarvine-", 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace tarvine::desktop::testing
