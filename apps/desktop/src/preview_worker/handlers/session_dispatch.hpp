#pragma once

#include "preview_worker/command.hpp"
#include "preview_worker/worker_state.hpp"

namespace tarvine::desktop::preview_worker {

// Runs the session, media, import, drop and proxy commands; false for every
// other kind, which the caller dispatches itself.
bool dispatch_session(WorkerState& s, PreviewCommand& command);

}  // namespace tarvine::desktop::preview_worker
