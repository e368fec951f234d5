import QtQuick
import Tarvine

// How many saved projects there are, in a pill right after the section's
// heading; 8 px of fill on each side of the number.
Rectangle {
    id: badge

    property int count: TimelineGlobal.projects.count

    implicitWidth: count_text.implicitWidth + 2 * ThemeGlobal.palette.spacing
    implicitHeight: count_text.implicitHeight
    radius: ThemeGlobal.palette.radius_small
    color: "#0FFFFFFF"

    Tooltip {
        id: count_text
        objectName: "count"
        text: String(badge.count)
        type_style: ThemeGlobal.palette.text_caption
        text_color: ThemeGlobal.palette.text_secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        width: implicitWidth
        height: implicitHeight
        x: (badge.width - width) / 2
        y: (badge.height - height) / 2
    }
}
