import QtQuick
import QtQuick.Templates as T

// The window-level popup that carries one tooltip bubble. It stays where it
// opened; only leaving the label closes it.
T.Popup {
    id: popup

    property string text: ""

    padding: 0
    margins: -1
    closePolicy: T.Popup.NoAutoClose
    width: Math.max(bubble.implicitWidth, 0)
    height: Math.max(bubble.implicitHeight, 0)

    contentItem: TooltipBubble {
        id: bubble
        text: popup.text
    }
}
