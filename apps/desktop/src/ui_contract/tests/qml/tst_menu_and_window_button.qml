import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "MenuAndWindowButton"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Rectangle { anchors.fill: parent; color: "#808080" }

    property var calls: []

    Row {
        id: bar
        x: 10
        y: 10
        height: 30
        MenuBarEntry {
            id: file
            height: bar.height
            entry: ({ title: "File" })
            onActivated: tc.calls.push("file activated")
            onHover_changed: tc.calls.push("file hover")
        }
        MenuBarEntry {
            id: view
            height: bar.height
            entry: ({ title: "View" })
            onActivated: tc.calls.push("view activated")
            onHover_changed: tc.calls.push("view hover")
        }
    }
    Text { id: file_title; visible: false; text: "File" }

    Row {
        id: title_bar
        x: 200
        y: 100
        height: 40
        HomeWindowButton { id: minimize; height: 40; icon: "minus"; onClicked: tc.calls.push("minimize") }
        HomeWindowButton { id: maximize; height: 40; icon: "square" }
        HomeWindowButton { id: close; height: 40; icon: "x"; is_close: true }
    }

    function init() {
        mouseMove(tc, 390, 290)
        probe.set_dark_scheme(false)
        ThemeGlobal.theme_index = 2
        calls = []
    }

    function pixel_at(item, x, y) {
        const at = item.mapToItem(tc, x, y)
        return grabImage(tc).pixel(at.x, at.y)
    }
    // Channel by channel, within one step of rounding.
    function near(got, want, steps) {
        const d = (steps === undefined ? 1 : steps) + 0.01
        return Math.abs(got.r - want.r) * 255 <= d && Math.abs(got.g - want.g) * 255 <= d
            && Math.abs(got.b - want.b) * 255 <= d
    }
    // `alpha`/255 of white or black over the #808080 background.
    function over_grey(white, alpha) {
        const g = 128 / 255
        const v = white ? g + (1 - g) * alpha / 255 : g * (1 - alpha / 255)
        return Qt.rgba(v, v, v, 1)
    }

    function test_any_button_press_activates_once() {
        mousePress(file, 10, 10, Qt.RightButton)
        mouseRelease(file, 10, 10, Qt.RightButton)
        mousePress(view, 10, 10, Qt.MiddleButton)
        mouseRelease(view, 10, 10, Qt.MiddleButton)
        compare(calls.filter(c => c.endsWith("activated")), ["file activated", "view activated"])
    }

    function test_moving_between_entries_fires_hover_changed_on_both() {
        mouseMove(file, 10, 10)
        mouseMove(view, 10, 10)
        compare(calls.slice().sort(), ["file hover", "file hover", "view hover"])
    }

    function test_entry_fills_by_scheme_data() {
        return [
            { tag: "dark", dark: true, hover: over_grey(true, 15), pressed: over_grey(true, 10) },
            { tag: "light", dark: false, hover: over_grey(false, 10), pressed: over_grey(false, 15) },
        ]
    }
    function test_entry_fills_by_scheme(row) {
        probe.set_dark_scheme(row.dark)
        const base = file.children[0]
        mouseMove(file, 5, 15)
        verify(near(pixel_at(base, 2, base.height / 2), row.hover), String(pixel_at(base, 2, base.height / 2)))
        mousePress(file, 5, 15)
        verify(near(pixel_at(base, 2, base.height / 2), row.pressed), String(pixel_at(base, 2, base.height / 2)))
        mouseRelease(file, 5, 15)
    }

    function test_entry_preferred_size() {
        compare(file.implicitWidth, file_title.implicitWidth + 22)
        compare(file.implicitHeight, file_title.implicitHeight + 10)
    }

    function test_window_button_hover_fills() {
        mouseMove(close, 5, 5)
        verify(Qt.colorEqual(pixel_at(close, 2, 2), "#e81123"), String(pixel_at(close, 2, 2)))
        mouseMove(minimize, 5, 5)
        verify(near(pixel_at(minimize, 2, 2), over_grey(true, 0x14)), String(pixel_at(minimize, 2, 2)))
        ThemeGlobal.theme_index = 1
        verify(near(pixel_at(minimize, 2, 2), over_grey(true, 0x14)), "the hover fill ignores the theme")
    }

    function test_window_button_icon_colours() {
        const text = ThemeGlobal.palette.text
        const secondary = ThemeGlobal.palette.text_secondary
        verify(Qt.colorEqual(close.icon_color, text))
        verify(Qt.colorEqual(minimize.icon_color, secondary))
        // The x of the close icon crosses in its middle: the tint shows there.
        tryVerify(() => near(pixel_at(close, 22, 20), text, 4), 1000, String(pixel_at(close, 22, 20)))
        mouseMove(minimize, 5, 5)
        verify(Qt.colorEqual(minimize.icon_color, text))
        mouseMove(tc, 390, 290)
        ThemeGlobal.theme_index = 0
        verify(Qt.colorEqual(minimize.icon_color, "#a3a3a3"))
        tryVerify(() => near(pixel_at(close, 22, 20), Qt.color("#ffffff"), 4), 1000, String(pixel_at(close, 22, 20)))
    }

    function test_window_button_click() {
        mouseClick(minimize, 10, 10)
        compare(calls, ["minimize"])
    }
}
