import QtQuick

// One title of the drawn menu bar: opens its menu on any button press and
// reports each change of its hover state.
Item {
    id: base

    property var entry: null
    property real padding_x: 0
    property real padding_top: 0
    property real padding_bottom: 0
    property real radius: 0
    property color normal_text_color: "black"
    property color hover_background: "transparent"
    property color hover_text_color: "black"
    property color pressed_background: "transparent"
    property color pressed_text_color: "black"
    // 1 pressed, 2 hovered, 0 normal.
    readonly property int state_value: touch.pressed ? 1 : hover.hovered ? 2 : 0

    signal activated()
    signal hover_changed()

    implicitWidth: label.implicitWidth + 2 * padding_x
    implicitHeight: label.implicitHeight + padding_top + padding_bottom

    Rectangle {
        anchors.fill: parent
        radius: base.radius
        color: base.state_value === 1 ? base.pressed_background
             : base.state_value === 2 ? base.hover_background : "transparent"
    }

    HoverHandler {
        id: hover
        property bool last_hover: false
        onHoveredChanged: {
            if (hovered === last_hover) return
            last_hover = hovered
            base.hover_changed()
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: base.activated()
    }

    Text {
        id: label
        x: base.padding_x
        y: base.padding_top
        width: base.width - 2 * base.padding_x
        height: base.height - base.padding_top - base.padding_bottom
        text: base.entry ? base.entry.title : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        color: base.state_value === 1 ? base.pressed_text_color
             : base.state_value === 2 ? base.hover_text_color : base.normal_text_color
    }
}
