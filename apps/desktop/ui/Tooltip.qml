import QtQuick
import Tarvine

// The program's text label. With a non-empty `tooltip`, resting the pointer
// on it for half a second opens a bubble with that text just below the
// pointer; leaving the label closes it.
Text {
    id: label

    property string tooltip: ""
    property color text_color: ThemeGlobal.palette.text
    property typeStyle type_style: ThemeGlobal.palette.text_body
    property bool mono: false

    color: text_color
    textFormat: Text.PlainText
    // An empty family in the palette means the platform's UI font.
    font.family: mono ? ThemeGlobal.palette.mono_font_family
                      : ThemeGlobal.palette.font_family !== "" ? ThemeGlobal.palette.font_family
                                                               : Qt.application.font.family
    font.pixelSize: type_style.size
    font.weight: type_style.weight
    font.italic: type_style.italic

    // Labels without a tooltip carry no hover machinery at all.
    Loader {
        anchors.fill: parent
        active: label.tooltip !== ""
        sourceComponent: TooltipShown {
            content: label.tooltip
        }
    }
}
