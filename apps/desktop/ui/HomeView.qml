import QtQuick
import Tarvine

// The home face: fills the content area. Stand-in until the home screen
// lands.
Rectangle {
    required property Window main_window
    color: ThemeGlobal.palette.background
}
