import QtQuick
import Tarvine

// The program's text label. With a non-empty `tooltip`, resting the pointer
// on it for half a second opens a bubble with that text just below the
// pointer; leaving the label closes it.
//
// Screens hold thousands of these, so a label costs little more than a
// plain Text: the font and colour bindings, and a tooltip area made only
// while there is a tooltip (an inactive Loader per label would cost more than
// the label's own text).
Text {
    id: label

    property string tooltip: ""
    property alias text_color: label.color
    // null is the palette's text_body. The type styles are the same in every
    // theme, so the default needs no binding of its own per label.
    property TypeStyle type_style: null
    property bool mono: false

    color: ThemeGlobal.palette.text
    textFormat: Text.PlainText
    font: ThemeGlobal.palette.font_for(type_style, mono)

    property Item _area: null
    onTooltipChanged: {
        if (tooltip !== "" && _area === null) {
            _area = Qt.createComponent("TooltipShown.qml").createObject(label, {
                width: Qt.binding(() => label.width),
                height: Qt.binding(() => label.height),
                content: Qt.binding(() => label.tooltip)
            })
        } else if (tooltip === "" && _area !== null) {
            const area = _area
            _area = null
            area.hide_popup()  // at once: destroy() only takes effect later
            area.destroy()
        }
    }
}
