import QtQuick
import Tarvine

// The strip between the library and the preview.
LeftPanelResizeHandle {
    required property Window main_window

    panel_size: main_window.library_width
    max_panel_size: main_window.library_max_width
    onResize_requested: size => main_window.library_width = size
}
