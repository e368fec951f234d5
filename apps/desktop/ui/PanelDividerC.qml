import QtQuick
import Tarvine

// The strip on the assistant's left edge.
RightPanelResizeHandle {
    required property Window main_window

    panel_size: main_window.assistant_width
    max_panel_size: main_window.assistant_max_width
    onResize_requested: size => main_window.assistant_width = size
}
