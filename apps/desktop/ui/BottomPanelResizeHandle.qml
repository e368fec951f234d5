import QtQuick
import Tarvine

// The panel lies below the strip: dragging up makes it taller.
PanelResizeHandle {
    side: "bottom"
    height: ThemeGlobal.palette.layout_length_5
}
