import QtQuick
import Tarvine

// The fading scroll bars of the home screen's lists, laid over a scroll
// area of the same size: a vertical bar, a horizontal bar where the list has
// that axis, and the corner piece between them. The bars fade in while the
// list moves and out 1.1 s after it stops, unless the pointer holds them; a
// bar that stops being needed stays until the fade-out ends.
Item {
    id: chrome

    required property Flickable flickable
    // A list that scrolls one way only never shows the other members.
    property bool has_horizontal: false
    property string vbar_name: ""
    property string hbar_name: ""
    property string corner_name: ""

    readonly property real thickness: ThemeGlobal.palette.scrollbar_thickness
    readonly property bool content_overflows: flickable.contentHeight > flickable.height
    readonly property bool content_overflows_x: has_horizontal && flickable.contentWidth > flickable.width

    property bool scroll_active: false
    property bool vbar_hovered: false
    property bool vbar_pressed: false
    property bool vbar_latched: false
    property bool hbar_hovered: false
    property bool hbar_pressed: false
    property bool hbar_latched: false
    readonly property bool bar_in_use: vbar_hovered || vbar_pressed || hbar_hovered || hbar_pressed
    readonly property bool vbar_visible: content_overflows || vbar_hovered || vbar_pressed || vbar_latched
    readonly property bool hbar_visible: content_overflows_x || hbar_hovered || hbar_pressed || hbar_latched

    property real chrome_opacity: scroll_active || bar_in_use ? 1 : 0
    Behavior on chrome_opacity {
        NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
    readonly property bool bars_enabled: scroll_active || bar_in_use || chrome_opacity > 0.001

    property real vbar_size: vbar_visible ? thickness : 0
    Behavior on vbar_size {
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
    property real hbar_size: hbar_visible ? thickness : 0
    Behavior on hbar_size {
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    // Runs on every step of the fade, so a bar is released only once the
    // chrome is fully out.
    onChrome_opacityChanged: {
        if (chrome_opacity <= 0.001) {
            vbar_latched = false
            hbar_latched = false
            return
        }
        if (content_overflows || vbar_hovered || vbar_pressed)
            vbar_latched = true
        if (content_overflows_x || hbar_hovered || hbar_pressed)
            hbar_latched = true
    }

    function note_scroll() {
        scroll_active = true
        hide_timer.restart()
    }

    Timer {
        id: hide_timer
        interval: 1100
        onTriggered: chrome.scroll_active = false
    }

    Connections {
        target: chrome.flickable
        function onContentYChanged() { chrome.note_scroll() }
        function onContentXChanged() { chrome.note_scroll() }
        function onContentHeightChanged() {
            if (chrome.flickable.contentHeight > chrome.flickable.height) chrome.note_scroll()
        }
        function onContentWidthChanged() {
            if (chrome.has_horizontal && chrome.flickable.contentWidth > chrome.flickable.width) chrome.note_scroll()
        }
    }

    Loader {
        objectName: chrome.vbar_name
        active: chrome.vbar_visible
        x: chrome.width - chrome.thickness
        width: chrome.thickness
        height: chrome.height - chrome.hbar_size
        sourceComponent: Item {
            opacity: chrome.chrome_opacity
            ScrollBar {
                width: parent.width
                height: parent.height
                enabled: chrome.bars_enabled
                background: ThemeGlobal.palette.scrollbar_track
                content_length: chrome.flickable.contentHeight
                viewport_length: chrome.flickable.height
                onOffsetChanged: if (chrome.flickable.contentY !== -offset) chrome.flickable.contentY = -offset
                onHoveredChanged: chrome.vbar_hovered = hovered
                onPressedChanged: chrome.vbar_pressed = pressed
                Binding on offset { value: -chrome.flickable.contentY }
            }
        }
    }

    Loader {
        objectName: chrome.hbar_name
        active: chrome.hbar_visible
        y: chrome.height - chrome.thickness
        width: chrome.width - chrome.vbar_size
        height: chrome.thickness
        sourceComponent: Item {
            opacity: chrome.chrome_opacity
            ScrollBar {
                horizontal: true
                width: parent.width
                height: parent.height
                enabled: chrome.bars_enabled
                background: ThemeGlobal.palette.scrollbar_track
                content_length: chrome.flickable.contentWidth
                viewport_length: chrome.flickable.width
                onOffsetChanged: if (chrome.flickable.contentX !== -offset) chrome.flickable.contentX = -offset
                onHoveredChanged: chrome.hbar_hovered = hovered
                onPressedChanged: chrome.hbar_pressed = pressed
                Binding on offset { value: -chrome.flickable.contentX }
            }
        }
    }

    Loader {
        objectName: chrome.corner_name
        active: chrome.vbar_visible && chrome.hbar_visible
        x: chrome.width - chrome.thickness
        y: chrome.height - chrome.thickness
        width: chrome.thickness
        height: chrome.thickness
        sourceComponent: Rectangle {
            opacity: chrome.chrome_opacity
            color: ThemeGlobal.palette.scrollbar_track
            // Takes the presses in the corner so the content beneath never
            // sees them.
            MouseArea {
                anchors.fill: parent
                enabled: chrome.bars_enabled
            }
        }
    }
}
