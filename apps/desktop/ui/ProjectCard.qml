import QtQuick
import QtQuick.Layouts
import Tarvine

// One saved project in the home screen's list. A click on the row asks to
// open it; the "Delete" spot over the hint asks to delete it. The list knows
// which project the row shows, so the signals carry nothing.
Item {
    id: row

    property string title: ""
    property string subtitle: ""
    readonly property bool hovered: row_hover.hovered
    readonly property bool delete_hovered: delete_hover.hovered

    signal open_clicked()
    signal delete_clicked()

    // An elided line can shrink down to its ellipsis.
    readonly property real text_minimum_width: Math.max(title_ellipsis.advanceWidth, subtitle_ellipsis.advanceWidth)
    readonly property real minimum_width: ThemeGlobal.palette.spacing + 56 + ThemeGlobal.palette.padding
                                          + text_minimum_width + ThemeGlobal.palette.padding + 64
                                          + ThemeGlobal.palette.padding

    height: 52
    implicitHeight: 52
    implicitWidth: minimum_width
    Layout.minimumHeight: 52
    Layout.maximumHeight: 52
    Layout.minimumWidth: minimum_width
    Layout.maximumWidth: 100000

    // Hover handlers rather than containsMouse: a press sets that without a
    // hover enter, and leaving then never clears it. This one covers the
    // row's whole area, the delete spot included.
    HoverHandler { id: row_hover }

    TextMetrics { id: title_ellipsis; font: title_text.font; text: "…" }
    TextMetrics { id: subtitle_ellipsis; font: subtitle_text.font; text: "…" }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: ThemeGlobal.palette.radius_medium
        color: row.hovered ? "#0AFFFFFF" : "transparent"

        RowLayout {
            x: ThemeGlobal.palette.spacing
            width: row.width - ThemeGlobal.palette.spacing - ThemeGlobal.palette.padding
            height: 52
            spacing: ThemeGlobal.palette.padding

            Item {
                objectName: "tile_cell"
                Layout.fillHeight: true
                Layout.minimumWidth: 56
                Layout.maximumWidth: 56

                Rectangle {
                    objectName: "tile"
                    width: 56
                    height: 34
                    y: (parent.height - height) / 2
                    color: "#FF1C1C1C"
                    border.width: ThemeGlobal.palette.border_width
                    border.color: "#14FFFFFF"
                    radius: ThemeGlobal.palette.radius_small

                    Image {
                        objectName: "icon"
                        x: 20; y: 9; width: 16; height: 16
                        sourceSize: Qt.size(16, 16)
                        fillMode: Image.PreserveAspectFit
                        source: "image://icons/clapperboard/" + String(ThemeGlobal.palette.text_muted).substring(1)
                        Accessible.role: Accessible.Graphic
                    }
                }
            }

            Item {
                id: text_cell
                objectName: "text_cell"
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.minimumWidth: row.text_minimum_width
                Layout.preferredWidth: 0

                ColumnLayout {
                    width: text_cell.width
                    height: implicitHeight
                    y: (52 - height) / 2
                    spacing: 2

                    Tooltip {
                        id: title_text
                        objectName: "title"
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: text_cell.width
                    }
                    Tooltip {
                        id: subtitle_text
                        objectName: "subtitle"
                        text: row.subtitle
                        type_style: ThemeGlobal.palette.text_caption
                        text_color: ThemeGlobal.palette.text_muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                        Layout.preferredWidth: text_cell.width
                    }
                }
            }

            Item {
                objectName: "hint_cell"
                Layout.fillHeight: true
                Layout.minimumWidth: 64
                Layout.maximumWidth: 64

                Item {
                    anchors.fill: parent
                    opacity: row.hovered && !row.delete_hovered ? 1 : 0

                    Tooltip {
                        objectName: "open_label"
                        anchors.fill: parent
                        text: "Open"
                        type_style: ThemeGlobal.palette.text_label
                        text_color: ThemeGlobal.palette.accent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }

        MouseArea {
            id: row_touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.open_clicked()
        }

        // A 0 × 0 clip keeps the delete spot out of sight and out of the
        // pointer's reach until the row itself is hovered.
        Item {
            width: 0
            height: 0
            clip: !row.hovered

            MouseArea {
                id: delete_touch
                objectName: "delete_touch"
                x: row.width - 64 - ThemeGlobal.palette.padding
                y: 12
                width: 64
                height: 28
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.delete_clicked()

                HoverHandler {
                    id: delete_hover
                }

                Rectangle {
                    objectName: "delete_background"
                    width: 64
                    height: 28
                    radius: ThemeGlobal.palette.radius_small
                    color: row.delete_hovered ? "#33E81123" : "transparent"

                    Item {
                        width: 64
                        height: 28
                        opacity: row.delete_hovered ? 1 : 0

                        Tooltip {
                            objectName: "delete_label"
                            anchors.fill: parent
                            text: "Delete"
                            type_style: ThemeGlobal.palette.text_label
                            text_color: row.delete_hovered ? "#FFFF6B6B" : ThemeGlobal.palette.text_muted
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
