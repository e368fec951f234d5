#pragma once

// The small senders that the inspector's handlers share with the rest of the
// program: the layer-styles send, the blocking request for a copy of the
// open project, and the ends of the live override previews. A command the
// stopped worker hands back is dropped without a word: there is nothing left
// to tell.

#include <cstdint>
#include <optional>
#include <string>

#include "preview_worker/handle.hpp"
#include "tarvine/models/layer_styles.hpp"
#include "tarvine/models/project.hpp"

namespace tarvine::desktop::wire_inspector {

// Replaces the clip's layer styles as a whole (shadow, glow, outline and
// background) in one undoable edit.
void preview_send_layer_styles(const preview_worker::PreviewHandle& sender, std::string clip_id,
                               models::LayerStyles styles);

// A copy of the open project, taken after every command queued before this
// request. Blocks without a time limit: callers need the project, and a
// long worker operation is meant to hold them. None when the worker has
// stopped (at once) or drops the reply.
[[nodiscard]] std::optional<models::Project> preview_request_project(const preview_worker::PreviewHandle& sender);

// End the live layer-styles preview, or the live generator preview (text
// style and shape geometry), and show the frame at `frame`.
void preview_clear_styles_override(const preview_worker::PreviewHandle& sender, std::int32_t frame);
void preview_clear_generator_override(const preview_worker::PreviewHandle& sender, std::int32_t frame);

}  // namespace tarvine::desktop::wire_inspector
