import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "ProjectView"
    when: windowShown

    Repeater {
        id: tracks
        model: TimelineGlobal.project_view.tracks
        Item {
            property string track_name: model.name
            property int clip_count: model.clips.count
            property color track_color: model.color
        }
    }

    function test_rows_reach_qml() {
        probe.publish_sample_view("Video 1")
        const view = TimelineGlobal.project_view
        compare(view.track_count, 2)
        compare(tracks.count, 2)
        compare(tracks.itemAt(0).track_name, "Video 1")
        compare(tracks.itemAt(0).clip_count, 2)
        verify(Qt.colorEqual(tracks.itemAt(0).track_color, "#4a6fa5"))
        compare(tracks.itemAt(1).clip_count, 0)

        const first = view.tracks.get(0)
        compare(first.clips.get(1).id, "11")
        compare(first.clips.get(1).start_tick, 30)
        compare(first.clips.get(1).beat_ticks, [5, 15])
        compare(first.transitions.get(0).name, "Cross Dissolve")
        compare(first.transitions.get(0).cut_tick, 30)

        compare(view.media.count, 2)
        compare(view.media.get(0).duration_text, "00:12")
        compare(view.audio_media.count, 1)
        compare(view.audio_media.get(0).name, "song")
        compare(view.markers.get(0).tick, 2147483647)
        compare(view.markers.get(0).color_key, "teal")
    }

    function test_a_new_projection_replaces_the_rows_shown() {
        probe.publish_sample_view("Old")
        compare(tracks.itemAt(0).track_name, "Old")
        probe.publish_sample_view("New")
        compare(tracks.itemAt(0).track_name, "New")
        wait(0)  // the old view's models go with the next event loop turn
        compare(tracks.itemAt(0).clip_count, 2)
    }
}
