#pragma once

#include <cstddef>

#include "preview_worker/command.hpp"
#include "preview_worker/worker_state.hpp"

namespace tarvine::desktop::preview_worker {

// Hands one command that the loop does not handle itself to its handler, or
// carries it out directly. Reports only through logs, the UI and replies.
void dispatch(WorkerState& s, PreviewCommand command);

// Whether the picture at the playhead is owed to the UI after the command
// (when it reaches the loop outside a drain).
[[nodiscard]] bool owes_frame(const PreviewCommand& command);

}  // namespace tarvine::desktop::preview_worker
