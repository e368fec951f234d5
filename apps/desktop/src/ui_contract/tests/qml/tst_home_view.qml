import QtQuick
import QtTest
import Tarvine

// The home face at start, the switch to the editor when a session starts and
// the way back.
WindowTestCase {
    name: "HomeView"

    function init() {
        PanelsGlobal.launch_visible = true
        PanelsGlobal.preview_maximized = false
        PanelsGlobal.relink_dialog_open = false
        TimelineGlobal.missing_media_count = 0
        ThemeGlobal.theme_index = 2
    }

    function faces(win) {
        return ["home_face", "maximized_face", "editor_face"].filter(face => loaded(win, face) !== null)
    }

    function test_home_face_covers_the_content_area() {
        const win = open(1280, 800)
        compare(faces(win), ["home_face"])
        compare(rect(win, "home_face"), [0, 0, 1280, 800])
        compare(loaded(win, "home_face").width, 1280)
        verify(probe.grab_window(win, "home-start"))
        for (const [w, h] of [[1000, 700], [1600, 1000]]) {
            resize(win, w, h)
            const home = loaded(win, "home_face")
            compare([home.mapToItem(null, 0, 0).x, home.mapToItem(null, 0, 0).y, home.width, home.height],
                    [0, 0, w, h])
        }
    }

    function test_session_start_data() {
        return [
            { tag: "editor, nothing missing", maximized: false, missing: 0, face: "editor_face", relink: false },
            { tag: "maximized preview left on", maximized: true, missing: 0, face: "maximized_face", relink: false },
            { tag: "editor, media missing", maximized: false, missing: 2, face: "editor_face", relink: true },
        ]
    }
    function test_session_start(data) {
        const win = open(1280, 800)
        PanelsGlobal.preview_maximized = data.maximized
        // A stale relink request from the last project must not survive.
        PanelsGlobal.relink_dialog_open = !data.relink
        ViewStateGlobal.playing = true
        ViewStateGlobal.playhead_frame = 250
        ViewStateGlobal.in_frame = 100
        ViewStateGlobal.out_frame = 200
        ViewStateGlobal.selected_track_id = "1"
        ViewStateGlobal.selected_clip_id = "10"
        ViewStateGlobal.selected_clip_ids = ["10", "11"]
        TimelineGlobal.missing_media_count = data.missing
        TimelineGlobal.session_epoch += 1
        compare(faces(win), [data.face])
        compare(PanelsGlobal.launch_visible, false)
        compare(ViewStateGlobal.playing, false)
        compare(ViewStateGlobal.playhead_frame, 0)
        compare([ViewStateGlobal.in_frame, ViewStateGlobal.out_frame], [-1, -1])
        compare([ViewStateGlobal.selected_track_id, ViewStateGlobal.selected_clip_id], ["", ""])
        compare(ViewStateGlobal.selected_clip_ids.length, 0)
        compare(PanelsGlobal.relink_dialog_open, data.relink)
    }

    function test_returning_home_builds_a_fresh_home_face_data() {
        return [
            { tag: "from the editor", maximized: false },
            { tag: "from the maximized preview", maximized: true },
        ]
    }
    function test_returning_home_builds_a_fresh_home_face(data) {
        const win = open(1280, 800)
        const slot = find(win.contentItem, "home_face")
        const first = slot.item
        let builds = 0
        slot.loaded.connect(() => ++builds)
        PanelsGlobal.preview_maximized = data.maximized
        TimelineGlobal.session_epoch += 1
        compare(slot.item, null)
        PanelsGlobal.launch_visible = true
        compare(builds, 1)
        verify(slot.item !== null && slot.item !== first)
        compare(faces(win), ["home_face"])
    }
}
