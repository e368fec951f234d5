import QtQuick
import Tarvine

// The program's thin themed scroll bar. The host links `offset` both ways
// with its scroll area; a press on the track centres the thumb under the
// pointer, and a drag moves the content with the thumb.
Item {
    id: bar

    property bool horizontal: false
    property real content_length: 0
    property real viewport_length: 0
    property real offset: 0
    property color background: "transparent"
    property color thumb_color: ThemeGlobal.palette.scrollbar_thumb
    property color thumb_hover_color: ThemeGlobal.palette.scrollbar_thumb_hover
    property color thumb_pressed_color: ThemeGlobal.palette.scrollbar_thumb_pressed
    property real inset: ThemeGlobal.palette.scrollbar_inset
    property real min_thumb_length: ThemeGlobal.palette.scrollbar_min_length
    property real thumb_radius: ThemeGlobal.palette.scrollbar_radius
    // Only an enabled bar counts as hovered.
    readonly property bool hovered: bar.enabled && hover.hovered
    readonly property bool pressed: touch.pressed

    readonly property real thickness: horizontal ? height : width
    readonly property real track_length: horizontal ? width : height
    readonly property real max_offset: Math.max(content_length - viewport_length, 0)
    readonly property real thumb_length: Math.max(Math.min(min_thumb_length, track_length),
                                                  Math.min(viewport_length * track_length / Math.max(content_length, 1),
                                                           track_length))
    readonly property real free_length: Math.max(track_length - thumb_length, 0)
    readonly property real thumb_position: -offset * free_length / Math.max(max_offset, 1)
    property real current_inset: (hovered || pressed) ? Math.max(inset - 1, 0) : inset
    Behavior on current_inset {
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    property real drag_start_pointer: 0
    property real drag_start_offset: 0

    function clamp_offset(v) { return Math.min(0, Math.max(-max_offset, v)) }

    Rectangle {
        id: track
        width: bar.width
        height: bar.height
        color: bar.background

        Rectangle {
            id: thumb
            readonly property bool thumb_hovered: {
                if (!bar.hovered) return false
                const p = bar.horizontal ? hover.point.position.x : hover.point.position.y
                return bar.thumb_position <= p && p <= bar.thumb_position + bar.thumb_length
            }
            x: bar.horizontal ? bar.thumb_position : bar.current_inset
            y: bar.horizontal ? bar.current_inset : bar.thumb_position
            width: bar.horizontal ? bar.thumb_length : bar.thickness - 2 * bar.current_inset
            height: bar.horizontal ? bar.thickness - 2 * bar.current_inset : bar.thumb_length
            radius: bar.thumb_radius
            color: bar.pressed ? bar.thumb_pressed_color : thumb_hovered ? bar.thumb_hover_color : bar.thumb_color
            Behavior on color {
                ColorAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
            }
        }

        HoverHandler {
            id: hover
            enabled: bar.enabled
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            enabled: bar.enabled
            acceptedButtons: Qt.LeftButton
            onPressed: mouse => {
                if (bar.free_length <= 0) return
                const p = bar.horizontal ? mouse.x : mouse.y
                if (p < bar.thumb_position || p > bar.thumb_position + bar.thumb_length)
                    bar.offset = bar.clamp_offset(-bar.max_offset * (p - bar.thumb_length / 2) / bar.free_length)
                bar.drag_start_pointer = p
                bar.drag_start_offset = bar.offset
            }
            onPositionChanged: mouse => {
                if (!pressed || bar.free_length <= 0) return
                const p = bar.horizontal ? mouse.x : mouse.y
                bar.offset = bar.clamp_offset(bar.drag_start_offset
                                              - bar.max_offset * (p - bar.drag_start_pointer) / bar.free_length)
            }
        }
    }
}
