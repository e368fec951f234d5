import QtQuick

// A bordered bubble with one wrapped text, in the window's colour scheme.
Rectangle {
    id: bubble

    property alias text: label.text
    readonly property bool dark: StylePalette.dark

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 12
    radius: 4
    color: dark ? "#2C2C2C" : "#F0F0F0"
    border.width: 1
    border.color: dark ? "#14FFFFFF" : "#73000000"

    Text {
        id: label
        x: 9
        y: 6
        width: bubble.width - 18
        height: bubble.height - 12
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignTop
        linkColor: "#0000FF"
        color: bubble.dark ? "#FFFFFF" : "#E6000000"
    }
}
