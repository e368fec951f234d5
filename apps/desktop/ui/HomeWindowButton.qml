import QtQuick
import Tarvine

// Minimize, maximize/restore or close on the home screen's own title bar.
Item {
    id: button

    property string icon: ""
    property bool is_close: false
    readonly property bool hovered: hover.hovered
    readonly property color icon_color: hovered || is_close ? ThemeGlobal.palette.text
                                                            : ThemeGlobal.palette.text_secondary

    signal clicked()

    implicitWidth: 44
    width: 44

    Rectangle {
        anchors.fill: parent
        color: !button.hovered ? "transparent" : button.is_close ? "#E81123" : "#14FFFFFF"
    }

    Image {
        x: 15
        y: (button.height - 14) / 2
        width: 14
        height: 14
        sourceSize: Qt.size(14, 14)
        fillMode: Image.PreserveAspectFit
        source: button.icon === "" ? "" : "image://icons/" + button.icon + "/" + String(button.icon_color).substring(1)
    }

    HoverHandler {
        id: hover
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
