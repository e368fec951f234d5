#include "wire_inspector/override_handlers.hpp"

#include "ui_contract/shell_globals.hpp"
#include "wire_inspector/preview_requests.hpp"

namespace tarvine::desktop::wire_inspector {

void install_override_handlers(ui_contract::LibraryGlobal& library, const preview_worker::PreviewHandle& sender) {
    library.on_clear_styles_override([sender](int frame) { preview_clear_styles_override(sender, frame); });
    library.on_clear_generator_override([sender](int frame) { preview_clear_generator_override(sender, frame); });
    library.on_clear_shape_override([sender](int frame) { preview_clear_generator_override(sender, frame); });
}

}  // namespace tarvine::desktop::wire_inspector
