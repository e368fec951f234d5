import QtQuick
import QtTest
import Tarvine

// Dragging the four panel dividers, with the pointer driven in window
// coordinates through the window's content item (the strips move with the
// panel edges while they are dragged).
WindowTestCase {
    name: "PanelDividers"

    readonly property var stored: ({ a: "library_width", b: "inspector_width", c: "assistant_width",
                                     d: "timeline_height" })

    // The middle of divider `which` in window coordinates.
    function centre(win, which) {
        const r = rect(win, "panel_divider_" + which)
        return [r[0] + r[2] / 2, r[1] + r[3] / 2]
    }
    // Presses the left button on the divider, then moves to each offset from
    // the press point in turn; the result after each move is returned. The
    // button stays down unless `release` is given.
    function drag(win, which, offsets, release) {
        const [x, y] = centre(win, which)
        const vertical = which === "d"
        mousePress(win.contentItem, x, y, Qt.LeftButton)
        const sizes = []
        for (const o of offsets) {
            mouseMove(win.contentItem, vertical ? x : x + o, vertical ? y + o : y, -1, Qt.LeftButton)
            sizes.push(win[stored[which]])
        }
        if (release !== false)
            mouseRelease(win.contentItem, vertical ? x : x + offsets[offsets.length - 1],
                         vertical ? y + offsets[offsets.length - 1] : y, Qt.LeftButton)
        return sizes
    }

    function test_drag_data() {
        return [
            { tag: "A 50 right", which: "a", offset: 50, result: 350 },
            { tag: "B 50 right", which: "b", offset: 50, result: 260 },
            { tag: "C 50 right", which: "c", offset: 50, result: 260 },
            { tag: "B 50 left", which: "b", offset: -50, result: 350 },
            { tag: "C 50 left", which: "c", offset: -50, result: 350 },
            { tag: "D 40 up", which: "d", offset: -40, result: 380 },
            { tag: "D 100 down", which: "d", offset: 100, result: 280 },
        ]
    }
    function test_drag(data) {
        const win = data.which === "b" ? open(1440, 900) : open(1280, 800)
        compare(drag(win, data.which, [data.offset]), [data.result])
        if (data.tag === "A 50 right") {
            compare(rect(win, "preview_panel")[0], 363)
            compare(rect(win, "panel_divider_a"), [358, 40, 5, 407])
            verify(probe.grab_window(win, "editor-dividers-dragged"))
        }
    }

    // Every move counts from the press, not from the clamped size.
    function test_drag_beyond_a_limit_data() {
        return [
            { tag: "A past its maximum", which: "a", offsets: [500, 300, 250], sizes: [594, 594, 550] },
            { tag: "C past its minimum", which: "c", offsets: [100, 30], sizes: [260, 270] },
        ]
    }
    function test_drag_beyond_a_limit(data) {
        const win = open(1280, 800)
        compare(drag(win, data.which, data.offsets), data.sizes)
    }

    function test_only_a_left_press_drags_data() {
        return [
            { tag: "right button", button: Qt.RightButton },
            { tag: "middle button", button: Qt.MiddleButton },
            { tag: "no button", button: Qt.NoButton },
        ]
    }
    function test_only_a_left_press_drags(data) {
        const win = open(1280, 800)
        const [x, y] = centre(win, "a")
        if (data.button !== Qt.NoButton)
            mousePress(win.contentItem, x, y, data.button)
        mouseMove(win.contentItem, x + 80, y, -1, data.button)
        compare(win.library_width, 300)
        if (data.button !== Qt.NoButton)
            mouseRelease(win.contentItem, x + 80, y, data.button)
        compare(win.library_width, 300)
    }

    function test_release_keeps_the_size_and_the_next_drag_starts_from_it() {
        const win = open(1280, 800)
        drag(win, "a", [20])
        compare(win.library_width, 320)
        drag(win, "a", [20])
        compare(win.library_width, 340)
    }

    function test_drag_starts_from_the_refitted_size() {
        const win = open(1280, 800)
        drag(win, "a", [500])
        compare(win.library_width, 594)
        resize(win, 1100)
        compare(win.library_width, 414)
        compare(drag(win, "a", [-10]), [404])
    }

    function test_assistant_at_its_limit_narrows_the_library_without_a_refit() {
        const win = open(1280, 800)
        compare(drag(win, "c", [-400]), [594])
        compare(win.library_max_width, 300)
        compare(win.library_width, 300)
        compare(rect(win, "library_cell")[2], 300)
        compare(rect(win, "preview_panel")[2], 360)
    }

    function test_size_survives_hide_and_show() {
        const win = open(1280, 800)
        drag(win, "a", [100])
        const first = loaded(win, "panel_divider_a")
        PanelsGlobal.library_visible = false
        compare(loaded(win, "panel_divider_a"), null)
        PanelsGlobal.library_visible = true
        const again = loaded(win, "panel_divider_a")
        verify(again !== null && again !== first)
        compare(win.library_width, 400)
        compare(rect(win, "library_cell")[2], 400)
        compare(rect(win, "panel_divider_a")[0], 408)
    }

    function test_look_data() {
        return [
            { tag: "theme 0", theme: 0, rest: "#141414", hover: "#141414" },
            { tag: "theme 1", theme: 1, rest: "#191512", hover: "#191512" },
            { tag: "theme 2", theme: 2, rest: "#12161f", hover: "#1c2230" },
        ]
    }
    function test_look(data) {
        ThemeGlobal.theme_index = data.theme
        const win = open(1280, 800)
        const [x, y] = centre(win, "a")
        const pixel = () => grabImage(win.contentItem).pixel(x, y).toString()
        mouseMove(win.contentItem, 600, 200)
        tryCompare(loaded(win, "panel_divider_a"), "color", Qt.color(data.rest))
        compare(pixel(), data.rest)
        mouseMove(win.contentItem, x, y)
        tryCompare(loaded(win, "panel_divider_a"), "color", Qt.color(data.hover))
        compare(pixel(), data.hover)
    }

    function test_cursor_shapes() {
        const win = open(1440, 900)
        for (const [which, shape] of [["a", Qt.SplitHCursor], ["b", Qt.SplitHCursor], ["c", Qt.SplitHCursor],
                                      ["d", Qt.SplitVCursor]])
            compare(loaded(win, "panel_divider_" + which).children[0].cursorShape, shape, which)
    }
}
