import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "Theme"
    when: windowShown
    visible: true
    width: 400
    height: 300

    property int completed: 0

    Item {
        id: scene
        width: 400
        height: 300
        Grid {
            id: grid
            columns: 20
            Repeater {
                model: 200
                Rectangle {
                    width: 10
                    height: 10
                    color: ThemeGlobal.palette.accent
                    Component.onCompleted: tc.completed += 1
                }
            }
        }
        Text {
            id: title
            y: 120
            text: "Title"
            color: ThemeGlobal.palette.text
            font.family: ThemeGlobal.palette.font_family
            font.pixelSize: ThemeGlobal.palette.text_title.size
            font.weight: ThemeGlobal.palette.text_title.weight
            font.italic: ThemeGlobal.palette.text_title.italic
        }
    }

    function test_switching_theme_recolours_without_rebuilding_data() {
        return [
            { tag: "dark-blue", index: 2, accent: "#d4a017" },
            { tag: "default", index: 0, accent: "#00e5c7" },
            { tag: "ember", index: 1, accent: "#ffb454" },
            { tag: "7 is dark-blue", index: 7, accent: "#d4a017" },
            { tag: "-1 is dark-blue", index: -1, accent: "#d4a017" },
        ]
    }
    function test_switching_theme_recolours_without_rebuilding(row) {
        ThemeGlobal.theme_index = row.index
        const image = grabImage(scene)
        for (const at of [[5, 5], [195, 5], [5, 95], [195, 95]])
            verify(Qt.colorEqual(image.pixel(at[0], at[1]), row.accent),
                   "pixel " + at + " is " + image.pixel(at[0], at[1]) + ", not " + row.accent)
        compare(title.font.pixelSize, 15)
        compare(title.font.weight, 600)
        compare(title.font.italic, false)
        compare(completed, 200, "every delegate was made once and never again")
    }

    property textStyleParams style
    property int style_changes: 0
    onStyleChanged: style_changes += 1

    function test_text_style_stored_only_when_changed() {
        style_changes = 0
        let s = UiRecords.text_style_params()
        s.size = 24
        s.stroke_color = Qt.rgba(1, 0, 0, 0.5)
        style = s
        compare(style_changes, 1)
        style = s
        compare(style_changes, 1, "an equal record notifies nothing")
        s.stroke_color = Qt.rgba(1, 0, 0, 0.6)
        style = s
        compare(style_changes, 2, "the alpha of one colour is a change")
        s.size = NaN
        style = s
        style = s
        compare(style_changes, 4, "a record with a NaN length is never equal")
    }

    property inspectorClip clip
    property int clip_changes: 0
    onClipChanged: clip_changes += 1

    function test_inspector_clip_always_notifies() {
        clip_changes = 0
        let c = UiRecords.inspector_clip()
        c.start_tick = 30
        clip = c
        clip = c
        compare(clip_changes, 2)
        compare(clip.start_tick, 30)
    }
}
