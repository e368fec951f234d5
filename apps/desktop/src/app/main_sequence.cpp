#include "app/main_sequence.hpp"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "app/cache_layout.hpp"
#include "drafts/known_folders.hpp"
#include "engine_session/log.hpp"
#include "tarvine/jobs/registry.hpp"
#include "tarvine/settings/settings.hpp"
#include "tarvine/storage/shared_layout.hpp"
#include "timeline_queries/install.hpp"
#include "wire_timeline/project_handlers.hpp"
#include "wire_inspector/override_handlers.hpp"
#include "ui_contract/main_window.hpp"
#include "ui_contract/shared_globals.hpp"

namespace tarvine::desktop::app {

namespace {

using engine_session::log_event;

// 2^44 MiB is 2^64 bytes: one more bit than the byte count holds.
constexpr std::uint64_t kQuotaLimitMib = std::uint64_t{1} << 44;

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Without a display the toolkit would stop the process from inside its
// platform plugin; this says why first.
std::expected<void, std::string> check_display() {
    if (env_set("QT_QPA_PLATFORM") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY")) return {};
    return std::unexpected(std::string(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it in a desktop session, "
        "under xvfb-run, or with QT_QPA_PLATFORM=offscreen to run without showing the window"));
}

// The scene graph draws with OpenGL wherever there is a screen; the
// offscreen platform has no GPU surface and draws in software.
std::expected<void, std::string> select_renderer() {
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return {};
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QOpenGLContext probe;
    if (!probe.create()) return std::unexpected(std::string("failed to create an OpenGL context"));
    return {};
}

}  // namespace

std::string debug_rendering(const std::string& error) {
    std::string out = "\"";
    for (const char c : error) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

int exit_status(const std::expected<void, std::string>& ran) {
    if (ran) return 0;
    std::fprintf(stderr, "Error: %s\n", debug_rendering(ran.error()).c_str());
    std::fflush(stderr);
    return 1;
}

bool apply_window_chrome(void* /*native_window*/) { return false; }

std::expected<void, std::string> run(int& argc, char** argv, MainHooks hooks) {
    if (auto display = check_display(); !display) return std::unexpected(display.error());
    QGuiApplication application(argc, argv);
    if (auto renderer = select_renderer(); !renderer) return std::unexpected(renderer.error());

    ui_contract::MainWindow window;
    if (!window.load_error().empty()) return std::unexpected(window.load_error());
    ui_contract::SharedGlobals& globals = window.globals();

    // The window-chrome task runs once the loop runs, ahead of every post of
    // a worker, which do not exist yet.
    if (auto posted = window.poster().post([weak = window.as_weak()] {
            if (ui_contract::MainWindow* w = weak.upgrade()) {
                (void)apply_window_chrome(reinterpret_cast<void*>(w->window()->winId()));
            }
        });
        !posted) {
        return std::unexpected("failed to apply window chrome: " + posted.error());
    }

    const std::filesystem::path config = settings::config_path();
    settings::Settings loaded;
    if (auto read = settings::load(config)) {
        loaded = std::move(*read);
    } else {
        // The file stays as the user left it: nothing writes the defaults back.
        log_event(spdlog::level::warn, "configuration could not be loaded; using in-memory defaults without overwriting it",
                  {{"path", config.string()}});
    }
    if (hooks.settings_loaded) hooks.settings_loaded(loaded);

    const std::filesystem::path default_root = app_data_dir();
    auto layout = load_cache_layout(loaded.storage, default_root);
    if (!layout) {
        log_event(spdlog::level::err, "invalid cache storage layout; using default cache locations",
                  {{"error", layout.error().message()}});
        layout = load_cache_layout(settings::StorageSettings{}, default_root);
        if (!layout) return std::unexpected("default cache storage layout is invalid: " + layout.error().message());
    }
    auto shared_layout = storage::SharedStorageLayout::create(std::move(*layout));

    if (loaded.storage.download_quota_mib >= kQuotaLimitMib) {
        return std::unexpected(std::string("download cache quota exceeds byte range"));
    }
    const std::uint64_t quota_bytes = loaded.storage.download_quota_mib << 20;

    auto jobs = jobs::JobRegistry::create();

    ui_contract::AssistantGlobal& assistant = globals.assistant();
    assistant.transcript_items()->replace({});
    assistant.set_ai_configured(loaded.ai_configured());
    assistant.set_settings_path(QString::fromStdString(config.string()));

    auto session = engine_session::start(window, shared_layout, quota_bytes, jobs, std::move(hooks.session));
    if (!session) return std::unexpected(session.error());

    timeline_queries::install_timeline_queries(globals);
    timeline_queries::install_preview_queries(globals);
    // The home screen's projects, listed here for the first frame, and the
    // close request. No system dialog answers the import picker yet.
    wire_timeline::install_project_handlers(globals, window.window(), session->preview(),
                                            {drafts::drafts_root(), {}, [] { QCoreApplication::quit(); }});
    // The inspector's handlers come last.
    wire_inspector::install_override_handlers(globals.library(), session->preview());

    if (hooks.before_run) hooks.before_run(window, *session);
    auto ran = window.run();
    // The workers stop while the window and its globals still exist: the
    // last save reads them.
    session->stop();
    if (!ran) return std::unexpected(ran.error());
    return {};
}

}  // namespace tarvine::desktop::app
