pragma Singleton
import QtQuick

// The standard widgets' palette of the window's colour scheme.
QtObject {
    readonly property SystemPalette system: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: system.window.hslLightness < 0.5
    readonly property color accent: system.highlight
    readonly property color foreground: system.windowText
    readonly property color background: system.window
}
