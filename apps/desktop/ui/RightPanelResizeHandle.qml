import QtQuick
import Tarvine

// The panel lies to the right of the strip: dragging left widens it.
PanelResizeHandle {
    side: "right"
    width: ThemeGlobal.palette.layout_length_5
}
