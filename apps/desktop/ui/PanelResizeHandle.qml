import QtQuick
import Tarvine

// A drag strip along the inner edge of a panel. A left press and the moves
// that follow compute the panel's new size from the pointer's travel since
// the press, clamped to the minimum first and to `max_panel_size` last, and
// hand it out through `resize_requested`. The handle never assigns
// `panel_size`: its user keeps it bound to the stored size, so the next
// press starts from whatever the window re-fitted it to.
Rectangle {
    id: handle

    // Where the panel lies: "left" (dragging right widens it), "right"
    // (dragging left widens it) or "bottom" (dragging up makes it taller).
    property string side: "left"
    readonly property bool vertical: side === "bottom"

    property real panel_size: 0
    property real max_panel_size: vertical ? ThemeGlobal.palette.layout_length_2 : ThemeGlobal.palette.layout_length_1
    property real drag_start_size: 0
    property real drag_start_position: 0

    signal resize_requested(real size)

    color: area.containsMouse ? ThemeGlobal.palette.toolbar_surface : ThemeGlobal.palette.toolbar_surface_alt

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        cursorShape: handle.vertical ? Qt.SplitVCursor : Qt.SplitHCursor

        // In window coordinates: the strip itself moves with the panel edge
        // during the drag.
        function window_position(mouse) {
            const p = mapToItem(null, mouse.x, mouse.y)
            return handle.vertical ? p.y : p.x
        }

        onPressed: mouse => {
            handle.drag_start_size = handle.panel_size
            handle.drag_start_position = window_position(mouse)
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            const travel = window_position(mouse) - handle.drag_start_position
            let size = Math.fround(handle.side === "left" ? handle.drag_start_size + travel
                                                          : handle.drag_start_size - travel)
            const minimum = handle.vertical ? ThemeGlobal.palette.layout_length_4 : ThemeGlobal.palette.layout_length_3
            if (minimum > size)
                size = minimum
            if (size > handle.max_panel_size)
                size = handle.max_panel_size
            handle.resize_requested(size)
        }
    }
}
