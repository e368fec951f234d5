import QtQuick
import QtQuick.Layouts
import Tarvine

// The saved projects, newest first, one row each: a click opens a project,
// its Delete spot deletes it. Scrolls by wheel, drag, keys and a fading bar.
FocusScope {
    id: list

    readonly property alias flickable: flick
    readonly property alias chrome: chrome

    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumWidth: 0
    Layout.minimumHeight: 0
    Layout.preferredWidth: 0
    Layout.preferredHeight: 0
    activeFocusOnTab: true

    // The offset as the rows see it: 0 at the top, negative further down.
    readonly property real offset_min: Math.min(flick.height - flick.contentHeight, 0)
    function scroll_to(offset) {
        flick.contentY = -Math.max(offset_min, Math.min(offset, 0))
    }

    Keys.onPressed: event => {
        const y = -flick.contentY
        switch (event.key) {
        case Qt.Key_Up: scroll_to(y + 40); break
        case Qt.Key_Down: scroll_to(y - 40); break
        case Qt.Key_PageUp: scroll_to(y + flick.height); break
        case Qt.Key_PageDown: scroll_to(y - flick.height); break
        case Qt.Key_Home: scroll_to(0); break
        case Qt.Key_End: scroll_to(-flick.contentHeight); break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
    }

    Item {
        anchors.fill: parent
        clip: true

        Flickable {
            id: flick
            anchors.fill: parent
            contentWidth: width
            contentHeight: rows.height
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            Column {
                id: rows
                width: flick.width
                spacing: 2

                Repeater {
                    model: TimelineGlobal.projects
                    ProjectCard {
                        required property string name
                        required property string modified
                        required property string path
                        width: rows.width
                        title: name
                        subtitle: modified
                        onOpen_clicked: TimelineGlobal.open_project(path)
                        onDelete_clicked: TimelineGlobal.delete_project(path)
                    }
                }
            }
        }

        ScrollChrome {
            id: chrome
            anchors.fill: parent
            flickable: flick
            vbar_name: "ProjectListVerticalBar"
            hbar_name: "ProjectListHorizontalBar"
            corner_name: "ProjectListScrollCorner"
        }
    }

    // Takes focus on a press and lets the press go on to the rows and the
    // bar beneath; wheel events are never taken here.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            list.forceActiveFocus(Qt.MouseFocusReason)
            mouse.accepted = false
        }
    }
}
