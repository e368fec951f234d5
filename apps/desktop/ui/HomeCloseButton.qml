import QtQuick
import QtQuick.Layouts
import Tarvine

HomeWindowButton {
    icon: "x"
    is_close: true
    height: ThemeGlobal.palette.header_height
    Layout.minimumWidth: 44
    Layout.maximumWidth: 44
    onClicked: WindowGlobal.close_window()
}
