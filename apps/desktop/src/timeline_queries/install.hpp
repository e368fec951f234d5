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

namespace tarvine::desktop::timeline_queries {

// Registers QueryGlobal's timeline_extent and the eleven preview canvas
// queries of TimelineLayoutGlobal.
void install_preview_queries(ui_contract::SharedGlobals& globals);

}  // namespace tarvine::desktop::timeline_queries
