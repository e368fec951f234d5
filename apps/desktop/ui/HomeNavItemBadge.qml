import QtQuick
import Tarvine

// The short tag at the right end of a sidebar entry ("Soon").
Rectangle {
    id: tag

    property string text: ""

    implicitWidth: Math.ceil(badge_text.implicitWidth) + 2 * ThemeGlobal.palette.spacing
    implicitHeight: badge_text.implicitHeight
    radius: ThemeGlobal.palette.radius_small
    color: "#0FFFFFFF"

    Tooltip {
        id: badge_text
        objectName: "badge_text"
        text: tag.text
        type_style: ThemeGlobal.palette.text_caption
        text_color: ThemeGlobal.palette.text_muted
        width: implicitWidth
        height: implicitHeight
        x: (tag.width - width) / 2
        y: (tag.height - height) / 2
    }
}
