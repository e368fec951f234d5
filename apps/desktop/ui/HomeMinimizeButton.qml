import QtQuick
import QtQuick.Layouts
import Tarvine

HomeWindowButton {
    icon: "minus"
    height: ThemeGlobal.palette.header_height
    Layout.minimumWidth: 44
    Layout.maximumWidth: 44
    onClicked: WindowGlobal.minimize_window()
}
