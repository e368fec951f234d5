#pragma once

#include "preview_worker/command.hpp"
#include "preview_worker/worker_state.hpp"

namespace tarvine::desktop::preview_worker {

// Runs the timeline structure edits (retiming, move and trim, split and
// delete, clipboard, links, magnet and history, markers and tracks,
// generated content and track flags); false for every other kind.
bool dispatch_timeline(WorkerState& s, PreviewCommand& command);

}  // namespace tarvine::desktop::preview_worker
