import QtQuick
import Tarvine

// The panel lies to the left of the strip: dragging right widens it.
PanelResizeHandle {
    side: "left"
    width: ThemeGlobal.palette.layout_length_5
}
