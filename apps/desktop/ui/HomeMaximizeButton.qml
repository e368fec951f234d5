import QtQuick
import QtQuick.Layouts
import Tarvine

// "copy" while maximized: a click restores.
HomeWindowButton {
    icon: WindowGlobal.maximized ? "copy" : "square"
    height: ThemeGlobal.palette.header_height
    Layout.minimumWidth: 44
    Layout.maximumWidth: 44
    onClicked: WindowGlobal.toggle_window_maximized()
}
