#pragma once

#include <cstdint>

#include "preview_worker/worker_state.hpp"

// Preview frames: rendered at the fitted bound, cached by tick, revision and
// size, and posted to the UI thread.
namespace tarvine::desktop::preview_worker::render {

// A cached or freshly rendered frame for the tick at the current bound; null
// when the render fails. Scrubbing renders seek, and neither they nor frames
// under a live override touch the cache.
Frame render_current(WorkerState& s, std::int64_t tick, bool scrubbing);

// render_current, then post the frame to the UI.
void deliver_frame(WorkerState& s, std::int64_t tick, bool scrubbing);

// Renders the tick directly, past the cache, and posts it together with
// leaving the gesture sprite mode when a sprite gesture was on.
void refresh_frame(WorkerState& s, std::int64_t tick);

// Tells the UI to leave the gesture sprite mode.
void clear_gesture_sprite(FrameTarget& target);

}  // namespace tarvine::desktop::preview_worker::render
