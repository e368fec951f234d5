#pragma once

namespace tarvine::desktop::ui_contract {
class LibraryGlobal;
}
namespace tarvine::desktop::preview_worker {
class PreviewHandle;
}

namespace tarvine::desktop::wire_inspector {

// Registers LibraryGlobal's clear_styles_override, clear_generator_override
// and clear_shape_override, each with its own copy of the sender. The shape
// fields preview through the generator override, so two of them send the
// same command.
void install_override_handlers(ui_contract::LibraryGlobal& library, const preview_worker::PreviewHandle& sender);

}  // namespace tarvine::desktop::wire_inspector
