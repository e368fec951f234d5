import QtQuick
import QtQuick.Layouts
import Tarvine

// The sidebar's notice of a newer version; a click asks for its download.
Rectangle {
    id: banner

    readonly property bool hovered: hover.hovered

    implicitHeight: 30
    Layout.minimumHeight: 30
    Layout.maximumHeight: 30
    radius: ThemeGlobal.palette.radius_small
    color: Qt.rgba(ThemeGlobal.palette.accent.r, ThemeGlobal.palette.accent.g, ThemeGlobal.palette.accent.b,
                   (hovered ? 0x38 : 0x24) / 255)

    Tooltip {
        objectName: "label"
        x: ThemeGlobal.palette.padding
        width: banner.width - 2 * ThemeGlobal.palette.padding
        height: 30
        text: "Update available — " + UpdatesGlobal.update_version
        type_style: ThemeGlobal.palette.text_caption
        text_color: ThemeGlobal.palette.accent
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    HoverHandler { id: hover }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: UpdatesGlobal.open_update_download()
    }
}
