import QtQuick
import QtQuick.Layouts
import Tarvine

// An action card of the projects page ("New project", "Open file…"): a
// click anywhere on it is reported, the page decides what it does.
Item {
    id: card

    property string title: ""
    property string description: ""
    property bool primary: false
    readonly property bool hovered: hover.hovered

    signal clicked()

    readonly property real inner_width: width - 2 * ThemeGlobal.palette.padding_large

    Layout.minimumHeight: 2 * ThemeGlobal.palette.padding_large + 40 + 3 * ThemeGlobal.palette.spacing_small
                          + title_text.implicitHeight + description_text.implicitHeight
    Layout.minimumWidth: 2 * ThemeGlobal.palette.padding_large
                         + Math.max(40, title_text.implicitWidth)

    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: ThemeGlobal.palette.radius_large
        border.width: ThemeGlobal.palette.border_width
        color: card.hovered ? ThemeGlobal.palette.card_hover : ThemeGlobal.palette.card
        border.color: card.hovered ? (card.primary ? ThemeGlobal.palette.accent : "#33FFFFFF")
                                   : (card.primary ? "#24FFFFFF" : "#14FFFFFF")

        ColumnLayout {
            x: ThemeGlobal.palette.padding_large
            y: ThemeGlobal.palette.padding_large
            width: card.inner_width
            height: card.height - 2 * ThemeGlobal.palette.padding_large
            spacing: ThemeGlobal.palette.spacing_small

            Rectangle {
                objectName: "tile"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.minimumHeight: 40
                Layout.maximumHeight: 40
                radius: ThemeGlobal.palette.radius_medium
                color: card.primary ? ThemeGlobal.palette.accent : "#12FFFFFF"

                // Only the icon that applies exists.
                Loader {
                    objectName: "plus_icon"
                    active: card.primary
                    x: 10; y: 10; width: 20; height: 20
                    sourceComponent: Image {
                        sourceSize: Qt.size(20, 20)
                        fillMode: Image.PreserveAspectFit
                        source: "image://icons/plus/" + String(ThemeGlobal.palette.on_accent).substring(1)
                    }
                }
                Loader {
                    objectName: "folder_icon"
                    active: !card.primary
                    x: 10; y: 10; width: 20; height: 20
                    sourceComponent: Image {
                        sourceSize: Qt.size(20, 20)
                        fillMode: Image.PreserveAspectFit
                        source: "image://icons/folder-open/" + String(ThemeGlobal.palette.text_secondary).substring(1)
                    }
                }
            }

            Item {
                objectName: "spacer"
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.minimumHeight: 0
                Layout.preferredHeight: 0
            }

            Tooltip {
                id: title_text
                objectName: "title"
                text: card.title
                type_style: ThemeGlobal.palette.text_title
                Layout.fillWidth: true
                Layout.preferredWidth: card.inner_width
            }

            Tooltip {
                id: description_text
                objectName: "description"
                text: card.description
                type_style: ThemeGlobal.palette.text_caption
                text_color: ThemeGlobal.palette.text_secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.preferredWidth: card.inner_width
            }
        }

        HoverHandler {
            id: hover
        }

        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.clicked()
        }
    }
}
