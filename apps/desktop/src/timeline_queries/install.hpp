#pragma once

namespace tarvine::desktop::ui_contract {
class SharedGlobals;
}

namespace tarvine::desktop::timeline_queries {

// Registers one handler per callback of SnapGlobal, RulerGlobal and
// TrackQueryGlobal. The handlers only convert between the toolkit's values
// and the pure queries.
void install_timeline_queries(ui_contract::SharedGlobals& globals);

}  // namespace tarvine::desktop::timeline_queries
