import QtQuick

// A menu bar title in the window's colour scheme, centred in its row cell.
Item {
    id: cell

    property var entry: null
    readonly property bool dark: StylePalette.dark
    readonly property alias state_value: base.state_value

    signal activated()
    signal hover_changed()

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight

    MenuBarEntryBase {
        id: base
        entry: cell.entry
        width: implicitWidth
        height: implicitHeight
        x: (cell.width - width) / 2
        y: (cell.height - height) / 2
        radius: 3
        padding_x: 11
        padding_top: 4
        padding_bottom: 6
        normal_text_color: cell.dark ? "#FFFFFF" : "#E6000000"
        hover_background: cell.dark ? "#0FFFFFFF" : "#0A000000"
        hover_text_color: cell.dark ? "#FFFFFF" : "#E6000000"
        pressed_background: cell.dark ? "#0AFFFFFF" : "#0F000000"
        pressed_text_color: cell.dark ? "#C9FFFFFF" : "#99000000"
        onActivated: cell.activated()
        onHover_changed: cell.hover_changed()
    }
}
