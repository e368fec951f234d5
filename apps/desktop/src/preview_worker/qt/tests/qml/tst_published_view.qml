import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "PublishedView"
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

    function test_the_worker_projection_reads_by_field_name() {
        probe.publish_sample()
        tryCompare(TimelineGlobal, "projection_revision", 1)
        const view = TimelineGlobal.project_view
        compare(view.name, "Trip")
        compare(view.sequence_name, "Sequence 1")
        compare(view.frame_rate_num, 30)

        compare(tracks.count, 2)
        compare(tracks.itemAt(0).track_name, "T1")
        compare(tracks.itemAt(1).track_name, "V1")
        verify(Qt.colorEqual(tracks.itemAt(1).track_color, "#4a6fa5"))
        verify(Qt.colorEqual(tracks.itemAt(0).track_color, "#5e8b7e"))

        const video = view.tracks.get(1)
        compare(video.main, true)
        compare(video.clips.get(0).id, "11")
        compare(video.clips.get(0).start_tick, 30)
        compare(video.clips.get(0).duration_ticks, 90)
        compare(view.tracks.get(0).clips.get(0).id, "12")

        compare(view.media.count, 2)
        compare(view.media.get(0).name, "beach.final")
        compare(view.media.get(0).duration_text, "00:12")
        compare(view.media.get(0).use_count, 1)
        compare(view.media.get(0).missing, true)
        compare(view.audio_media.count, 1)
        compare(view.audio_media.get(0).name, "song")

        compare(view.markers.get(0).name, "Drop")
        compare(view.markers.get(0).tick, 45)
        compare(view.markers.get(0).color_key, "pink")
        compare(TimelineGlobal.missing_media_count, 2)
        compare(TimelineGlobal.has_project_path, false)
    }
}
