import QtQuick
import QtQuick.Layouts
import Tarvine

// What the projects section shows before the first project exists: a
// bordered box with two centred lines, cut at both edges when too wide.
Rectangle {
    id: box

    implicitWidth: Math.max(title_text.implicitWidth, description_text.implicitWidth)
    implicitHeight: lines.implicitHeight
    Layout.minimumHeight: lines.implicitHeight
    color: "transparent"
    radius: ThemeGlobal.palette.radius_large
    border.width: ThemeGlobal.palette.border_width
    border.color: "#12FFFFFF"

    Column {
        id: lines
        objectName: "lines"
        width: box.width
        y: Math.round((box.height - implicitHeight) / 2)
        spacing: ThemeGlobal.palette.spacing_small

        Tooltip {
            id: title_text
            objectName: "title"
            width: lines.width
            clip: true
            text: "No projects yet"
            text_color: ThemeGlobal.palette.text_secondary
            horizontalAlignment: Text.AlignHCenter
        }
        Tooltip {
            id: description_text
            objectName: "description"
            width: lines.width
            clip: true
            text: "New projects you create are saved automatically and appear here."
            type_style: ThemeGlobal.palette.text_caption
            text_color: ThemeGlobal.palette.text_muted
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
