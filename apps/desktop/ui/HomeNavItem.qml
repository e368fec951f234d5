import QtQuick
import QtQuick.Layouts
import Tarvine

// One entry of the home screen's sidebar. The screen decides which entry is
// active and what a click does; the entry only shows its state and reports
// clicks (none while disabled: `enabled` also turns the touch area off).
Item {
    id: entry

    property string label: ""
    property bool active: false
    property string badge: ""
    // A hover handler rather than the touch area's containsMouse: a press
    // sets that without a hover enter, and leaving then never clears it.
    readonly property bool hovered: enabled && hover.hovered

    signal clicked()

    height: 34
    implicitHeight: 34
    implicitWidth: Layout.minimumWidth
    Layout.minimumWidth: 2 * ThemeGlobal.palette.padding + label_text.implicitWidth + ThemeGlobal.palette.spacing
                         + (badge_loader.item ? ThemeGlobal.palette.spacing + badge_loader.item.implicitWidth : 0)

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: ThemeGlobal.palette.radius_medium
        color: entry.active ? "#12FFFFFF" : entry.hovered ? "#0AFFFFFF" : "transparent"

        RowLayout {
            id: row
            objectName: "row"
            // The paddings as the row's own margins keep every cell's x
            // counted from the entry's left edge.
            x: ThemeGlobal.palette.padding
            width: entry.width - 2 * ThemeGlobal.palette.padding
            height: implicitHeight
            y: (entry.height - height) / 2
            spacing: ThemeGlobal.palette.spacing

            Tooltip {
                id: label_text
                objectName: "label"
                text: entry.label
                type_style: ThemeGlobal.palette.text_label
                text_color: entry.active ? ThemeGlobal.palette.accent
                          : entry.enabled ? ThemeGlobal.palette.text : ThemeGlobal.palette.text_muted
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item {
                objectName: "spacer"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
            }

            // An inactive loader holds nothing; hiding it also takes its
            // cell and the spacing before it out of the row.
            Loader {
                id: badge_loader
                objectName: "badge"
                active: entry.badge !== ""
                visible: active
                Layout.fillHeight: true
                Layout.minimumWidth: implicitWidth
                Layout.maximumWidth: implicitWidth
                sourceComponent: HomeNavItemBadge {
                    text: entry.badge
                }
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
            onClicked: entry.clicked()
        }
    }
}
