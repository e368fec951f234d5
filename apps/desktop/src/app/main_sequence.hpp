#pragma once

#include <expected>
#include <functional>
#include <string>

#include "engine_session/session.hpp"
#include "tarvine/settings/settings.hpp"

namespace tarvine::desktop::ui_contract {
class MainWindow;
}

namespace tarvine::desktop::app {

struct MainHooks {
    engine_session::StartOptions session;
    // Sees the settings as loaded, before anything reads them.
    std::function<void(settings::Settings&)> settings_loaded;
    // Runs on the UI thread once every handler is registered, right before
    // the event loop starts.
    std::function<void(ui_contract::MainWindow&, engine_session::EngineSession&)> before_run;
};

// The program from the UI toolkit's start to the end of its event loop, on
// the process's first thread, which becomes the UI thread. Logging must be
// installed first. The error is the one line `main` reports.
std::expected<void, std::string> run(int& argc, char** argv, MainHooks hooks = {});

// What `main` ends with: 0 on success; otherwise "Error: " and the error's
// debug rendering on standard error, and 1.
int exit_status(const std::expected<void, std::string>& ran);

// How `main` shows an error: the text quoted, with quotes, backslashes and
// control characters escaped.
std::string debug_rendering(const std::string& error);

// The window's own frame. Nothing to subclass on this platform: the window
// keeps the frame its window manager draws.
bool apply_window_chrome(void* native_window);

}  // namespace tarvine::desktop::app
