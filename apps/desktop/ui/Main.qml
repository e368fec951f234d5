import QtQuick
import QtQuick.Window

// The root window. Screens are placed inside it as they are built.
Window {
    id: root
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    title: "Tarvine"
    color: StylePalette.background
}
