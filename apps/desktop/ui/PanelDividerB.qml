import QtQuick
import Tarvine

// The strip between the preview and the inspector.
RightPanelResizeHandle {
    required property Window main_window

    panel_size: main_window.inspector_width
    max_panel_size: main_window.inspector_max_width
    onResize_requested: size => main_window.inspector_width = size
}
