#pragma once

// The home screen's project and window-close handlers: new project, import
// of a project file, open and delete of a saved project, and the close
// request of the root window.

#include <filesystem>
#include <functional>
#include <optional>

class QWindow;

namespace tarvine::desktop::ui_contract {
class SharedGlobals;
}
namespace tarvine::desktop::preview_worker {
class PreviewHandle;
}

namespace tarvine::desktop::wire_timeline {

struct ProjectPorts {
    // The drafts root that new, imported and listed projects live in.
    std::filesystem::path drafts_root;
    // Asks the user for a project file to import; blocks until answered
    // and runs on a thread of its own. Nothing when cancelled.
    std::function<std::optional<std::filesystem::path>()> pick_project_file;
    // Ends the UI event loop.
    std::function<void()> quit;
};

// Installs new_project, open_project_file, open_project and delete_project
// on TimelineGlobal and close_window on WindowGlobal; the root window's own
// close requests take the same road and never close it. Ends with one
// reload of the project list. Call on the UI thread.
void install_project_handlers(ui_contract::SharedGlobals& globals, QWindow* root,
                              const preview_worker::PreviewHandle& preview, ProjectPorts ports);

// What the close button and the window's close request do: end the program
// from the home screen, otherwise save and return to the home screen.
void handle_close_request(ui_contract::SharedGlobals& globals, const preview_worker::PreviewHandle& preview,
                          const ProjectPorts& ports);

}  // namespace tarvine::desktop::wire_timeline
