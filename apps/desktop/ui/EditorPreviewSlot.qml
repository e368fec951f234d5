import QtQuick
import Tarvine

// The maximized-preview face. Stand-in until the maximized preview lands.
Item {
    required property Window main_window
}
