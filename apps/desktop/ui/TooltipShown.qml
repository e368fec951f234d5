import QtQuick

// The tooltip area of a label: watches the pointer without taking its
// events, and owns the bubble while it is open.
Item {
    id: area

    property string content: ""
    property int delay: 500
    property real offset: 8
    readonly property alias has_hover: hover.hovered
    property real pointer_x: 0
    property real pointer_y: 0
    property bool shown: false
    property var popup: null

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) {
                area.pointer_x = point.position.x
                area.pointer_y = point.position.y
                area.start_timer()
            } else {
                area.leave()
            }
        }
        onPointChanged: {
            if (!hovered) return
            area.pointer_x = point.position.x
            area.pointer_y = point.position.y
            if (!area.shown) area.start_timer()
        }
    }

    // A drag coming over the label closes the bubble (or cancels a pending
    // one) and passes on: the drop belongs to whatever lies below.
    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            drag.accepted = false
            area.leave()
        }
    }

    Timer {
        id: timer
        interval: Math.max(area.delay, 1)
        onTriggered: if (hover.hovered) area.show()
    }

    function start_timer() {
        if (delay < 1) {
            show()
            return
        }
        timer.restart()
    }

    function leave() {
        timer.stop()
        if (shown) hide()
    }

    function show() {
        hide_popup()
        popup = popup_component.createObject(area, { parent: area, x: pointer_x, y: pointer_y + offset })
        popup.open()
        shown = true
    }

    function hide() {
        shown = false
        hide_popup()
    }

    function hide_popup() {
        if (popup === null) return
        const p = popup
        popup = null
        p.close()
        p.destroy()
    }

    Component.onDestruction: hide_popup()

    Component {
        id: popup_component
        TooltipPopup {
            text: area.content
        }
    }
}
