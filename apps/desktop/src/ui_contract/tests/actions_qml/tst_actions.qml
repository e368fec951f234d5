import QtQuick
import QtTest
import Tarvine

// A small transport bar wired the way the editor's screens wire it: buttons
// and the space key call the actions, texts show the view state.
Item {
    id: scene
    width: 400
    height: 120
    focus: true
    Keys.onSpacePressed: ActionsGlobal.toggle_playback()

    component ActionButton: Rectangle {
        property alias label: caption.text
        signal clicked()
        width: 90
        height: 32
        color: "#334"
        Text { id: caption; anchors.centerIn: parent; color: "white" }
        MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
    }

    Row {
        spacing: 8
        ActionButton { id: zoomIn; label: "Zoom in"; onClicked: ActionsGlobal.zoom_in() }
        ActionButton { id: play; label: "Play"; onClicked: ActionsGlobal.play() }
        ActionButton { id: start; label: "Start"; onClicked: ActionsGlobal.seek_to_start() }
    }
    Column {
        y: 50
        Text { id: zoomText; text: ViewStateGlobal.zoom }
        Text { id: playheadText; text: ViewStateGlobal.playhead_frame }
        Text { id: playingText; text: ViewStateGlobal.playing ? "playing" : "paused" }
    }

    TestCase {
        name: "Actions"
        when: windowShown

        function test_zoom_in_button_stops_at_the_largest_zoom() {
            compare(zoomText.text, "3")
            for (let i = 0; i < 5; ++i)
                mouseClick(zoomIn)
            compare(zoomText.text, "40")
            mouseClick(zoomIn)
            compare(zoomText.text, "40")
        }

        function test_play_then_space_pauses() {
            probe.reset()
            ViewStateGlobal.playhead_frame = 300
            compare(playheadText.text, "300")
            mouseClick(play)
            compare(playingText.text, "playing")
            compare(playheadText.text, "0", "at the end, play starts over")
            compare(probe.calls, ["audio_play 0 1/1"])

            scene.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(playingText.text, "paused")
            compare(probe.calls, ["audio_play 0 1/1", "audio_pause"])
        }

        function test_read_only_state_is_not_writable_from_qml() {
            verify(ActionsGlobal.max_zoom === 40 && ActionsGlobal.min_zoom === 0.05)
            let threw = false
            try {
                ActionsGlobal.play_start_tick = 5
            } catch (e) {
                threw = true
            }
            verify(threw, "the actions' own properties belong to the actions")
            compare(ActionsGlobal.play_start_tick, 0)
        }
    }
}
