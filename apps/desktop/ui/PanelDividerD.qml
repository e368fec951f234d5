import QtQuick
import Tarvine

// The strip between the panel row and the timeline.
BottomPanelResizeHandle {
    required property Window main_window

    panel_size: main_window.timeline_height
    max_panel_size: main_window.timeline_max_height
    onResize_requested: size => main_window.timeline_height = size
}
