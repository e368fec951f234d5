#include "wire_timeline/project_handlers.hpp"

#include <QEvent>
#include <QObject>
#include <QThread>
#include <QWindow>

#include <memory>
#include <system_error>
#include <thread>

#include "drafts/api.hpp"
#include "preview_worker/handle.hpp"
#include "tarvine/core/log.hpp"
#include "ui_contract/shared_globals.hpp"
#include "wire_timeline/project_list.hpp"

namespace tarvine::desktop::wire_timeline {

namespace {

constexpr std::string_view kTarget = "tarvine_desktop::wire_timeline";

void send(const preview_worker::PreviewHandle& preview, preview_worker::PreviewCommand command) {
    if (!preview.send(std::move(command))) core::module_logger(kTarget)->warn("preview worker is not running");
}

// Turns the root window's close request into the close handler; the window
// itself never closes.
class CloseFilter : public QObject {
public:
    CloseFilter(QObject* parent, std::function<void()> on_close) : QObject(parent), on_close_(std::move(on_close)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        event->ignore();
        on_close_();
        return true;
    }

private:
    std::function<void()> on_close_;
};

}  // namespace

void handle_close_request(ui_contract::SharedGlobals& globals, const preview_worker::PreviewHandle& preview,
                          const ProjectPorts& ports) {
    if (QThread::currentThread() != globals.panels().thread()) {
        core::module_logger(kTarget)->error("close request ignored: not on the UI thread");
        return;
    }
    if (globals.panels().launch_visible()) {
        if (ports.quit) ports.quit();
        return;
    }
    send(preview, preview_worker::command::SaveProject{});
    refresh_project_list(globals.timeline(), ports.drafts_root);
    globals.panels().set_launch_visible(true);
}

void install_project_handlers(ui_contract::SharedGlobals& globals, QWindow* root,
                              const preview_worker::PreviewHandle& preview, ProjectPorts ports) {
    auto shared = std::make_shared<const ProjectPorts>(std::move(ports));
    auto& timeline = globals.timeline();

    timeline.on_new_project([preview, shared] {
        auto draft = drafts::create_draft_dir(shared->drafts_root);
        if (!draft) {
            core::module_logger(kTarget)->error("couldn't create a new project: {}", draft.error().message);
            return;
        }
        send(preview, preview_worker::command::SaveProject{});
        send(preview, preview_worker::command::NewProject{});
        send(preview, preview_worker::command::SaveProject{draft->project_path});
    });

    timeline.on_open_project_file([preview, shared] {
        // The dialog blocks: it gets a thread of its own, and what it
        // answers is imported and opened from there.
        try {
            std::thread([preview, shared] {
                if (!shared->pick_project_file) return;
                const auto picked = shared->pick_project_file();
                if (!picked) return;
                auto copy = drafts::import_project(shared->drafts_root, *picked);
                if (!copy) {
                    core::module_logger(kTarget)->error("couldn't import the project file: {}",
                                                        copy.error().message);
                    return;
                }
                send(preview, preview_worker::command::SaveProject{});
                send(preview, preview_worker::command::OpenProject{*copy});
            }).detach();
        } catch (const std::system_error& e) {
            core::module_logger(kTarget)->error("failed to open import dialog: {}", e.what());
        }
    });

    timeline.on_open_project([preview](const QString& path) {
        send(preview, preview_worker::command::SaveProject{});
        send(preview, preview_worker::command::OpenProject{std::filesystem::path(path.toStdString())});
    });

    timeline.on_delete_project([&globals, shared](const QString& path) {
        drafts::delete_draft(shared->drafts_root, std::filesystem::path(path.toStdString()));
        refresh_project_list(globals.timeline(), shared->drafts_root);
    });

    auto close = [&globals, preview, shared] { handle_close_request(globals, preview, *shared); };
    globals.window().on_close_window(close);
    if (root != nullptr) root->installEventFilter(new CloseFilter(root, close));

    refresh_project_list(timeline, shared->drafts_root);
}

}  // namespace tarvine::desktop::wire_timeline
