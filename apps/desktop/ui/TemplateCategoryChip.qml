import QtQuick
import Tarvine

// One category filter chip above the template gallery. The selected category
// lives in TemplatesGlobal, shared by every chip, so exactly one chip (or
// none, for an unknown category) looks selected.
Item {
    id: chip

    property string label: ""
    property string key: ""
    readonly property bool selected: TemplatesGlobal.template_category === key
    readonly property bool hovered: hover.hovered

    implicitWidth: label_text.implicitWidth + 2 * ThemeGlobal.palette.padding
    implicitHeight: 26
    width: implicitWidth
    height: 26

    Rectangle {
        objectName: "pill"
        anchors.fill: parent
        radius: 13
        color: chip.selected ? "#1EFFFFFF" : chip.hovered ? "#0FFFFFFF" : "#08FFFFFF"

        Tooltip {
            id: label_text
            objectName: "label"
            width: chip.width
            height: 26
            text: chip.label
            type_style: ThemeGlobal.palette.text_label
            text_color: chip.selected ? ThemeGlobal.palette.text : ThemeGlobal.palette.text_secondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        // A hover handler: a press sets containsMouse without a hover enter.
        HoverHandler {
            id: hover
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                // The same category again still asks for a fresh catalogue.
                TemplatesGlobal.template_category = chip.key
                TemplatesGlobal.load_templates(chip.key)
            }
        }
    }
}
