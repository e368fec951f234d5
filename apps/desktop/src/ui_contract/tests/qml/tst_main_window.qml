import QtQuick
import QtTest
import Tarvine

// The root window's faces and the editor's layout.
WindowTestCase {
    name: "MainWindowLayout"

    function test_faces_data() {
        return [
            { tag: "home", launch: true, maximized: false, face: "home_face" },
            { tag: "home over a maximized preview", launch: true, maximized: true, face: "home_face" },
            { tag: "editor", launch: false, maximized: false, face: "editor_face" },
            { tag: "maximized preview", launch: false, maximized: true, face: "maximized_face" },
        ]
    }
    function test_faces(data) {
        PanelsGlobal.launch_visible = data.launch
        PanelsGlobal.preview_maximized = data.maximized
        const win = open(1280, 800)
        for (const face of ["home_face", "maximized_face", "editor_face"]) {
            const item = loaded(win, face)
            compare(item !== null, face === data.face, face)
            if (item)
                compare([item.x, item.y, item.width, item.height], [0, 0, 1280, 800])
        }
    }

    function test_maximize_round_trip_builds_a_fresh_editor() {
        const win = open(1280, 800)
        const slot = find(win.contentItem, "editor_face")
        const first = slot.item
        const before = editor_rects(win)
        let builds = 0
        slot.loaded.connect(() => ++builds)
        PanelsGlobal.preview_maximized = true
        compare(slot.item, null)
        verify(loaded(win, "maximized_face") !== null)
        PanelsGlobal.preview_maximized = false
        compare(builds, 1)
        verify(slot.item !== null && slot.item !== first)
        compare(loaded(win, "maximized_face"), null)
        compare(editor_rects(win), before)
    }

    function test_editor_at_1280x800() {
        const win = open(1280, 800)
        compare(loaded(win, "inspector_panel"), null)
        compare(loaded(win, "panel_divider_b"), null)
        compare(rect(win, "editor_header"), [0, 0, 1280, 40])
        compare(rect(win, "library_cell"), [8, 40, 300, 407])
        compare(rect(win, "library_divider_cell"), [308, 40, 5, 407])
        compare(rect(win, "preview_panel"), [313, 40, 654, 407])
        compare(rect(win, "assistant_divider_cell"), [967, 40, 5, 407])
        compare(rect(win, "assistant_cell"), [972, 40, 300, 407])
        compare(rect(win, "timeline_divider_cell"), [8, 447, 1264, 5])
        compare(rect(win, "timeline_cell"), [8, 452, 1264, 340])
        // Every slot fills its cell.
        compare(rect(win, "library_panel"), rect(win, "library_cell"))
        compare(rect(win, "panel_divider_d"), rect(win, "timeline_divider_cell"))
        compare(rect(win, "timeline_panel"), rect(win, "timeline_cell"))
        verify(probe.grab_window(win, "editor-1280x800"))
    }

    function test_inspector_gives_way_below_1440_data() {
        return [
            { tag: "1440 wide", w: 1440, assistant: true, shown: true, preview: 509 },
            { tag: "1439 wide", w: 1439, assistant: true, shown: false, preview: 1423 - 610 },
            { tag: "1000 wide, no assistant", w: 1000, assistant: false, shown: true, preview: 984 - 610 },
        ]
    }
    function test_inspector_gives_way_below_1440(data) {
        PanelsGlobal.assistant_visible = data.assistant
        const win = open(data.w, 900)
        compare(win.inspector_shown, data.shown)
        compare(loaded(win, "inspector_panel") !== null, data.shown)
        compare(loaded(win, "panel_divider_b") !== null, data.shown)
        compare(rect(win, "inspector_cell")[2], data.shown ? 300 : 0)
        compare(rect(win, "inspector_divider_cell")[2], data.shown ? 5 : 0)
        compare(rect(win, "preview_panel")[2], data.preview)
        verify(PanelsGlobal.inspector_visible)
        if (data.w === 1440) {
            compare(rect(win, "inspector_divider_cell")[0], 8 + 305 + 509)
            verify(probe.grab_window(win, "editor-1440x900"))
        }
    }

    function test_crossing_1440_brings_the_inspector_back_refitted() {
        const win = open(1439, 900)
        win.inspector_width = 700  // stored while hidden: left alone
        resize(win, 1300)
        compare(win.inspector_width, 700)
        resize(win, 1440)
        verify(loaded(win, "inspector_panel") !== null)
        // Fitted on the way in, the library first against the stored 700:
        // the library drops to 260, the inspector gets 1424 − 375 − 560.
        compare([win.library_width, win.inspector_width, win.assistant_width], [260, 489, 300])
    }

    function test_hidden_side_panels_leave_the_row_to_the_preview() {
        PanelsGlobal.library_visible = false
        PanelsGlobal.inspector_visible = false
        PanelsGlobal.assistant_visible = false
        const win = open(1280, 800)
        for (const slot of ["library_panel", "panel_divider_a", "inspector_panel", "panel_divider_b",
                            "assistant_panel", "panel_divider_c"])
            compare(loaded(win, slot), null, slot)
        compare(rect(win, "preview_panel"), [8, 40, 1264, 407])
        verify(probe.grab_window(win, "editor-no-side-panels"))
    }

    function test_hidden_timeline_gives_its_height_to_the_row() {
        PanelsGlobal.timeline_visible = false
        const win = open(1280, 800)
        compare(loaded(win, "timeline_panel"), null)
        compare(loaded(win, "panel_divider_d"), null)
        compare(rect(win, "timeline_divider_cell")[3], 0)
        compare(rect(win, "timeline_cell")[3], 0)
        compare(rect(win, "preview_panel"), [313, 40, 654, 800 - 48])
    }

    // A stored size above its maximum shows at the maximum and stays stored
    // until the next re-fit.
    function test_stored_size_is_shown_clamped_until_a_refit() {
        const win = open(1000, 800)
        win.library_width = 600
        compare(rect(win, "library_cell")[2], 314)  // 984 − 360 − 10 − 300
        compare(rect(win, "preview_panel")[0], 8 + 314 + 5)
        compare(win.library_width, 600)
        PanelsGlobal.timeline_visible = false
        compare(win.library_width, 314)
    }

    function test_narrowing_stores_the_fitted_size_and_widening_keeps_it() {
        PanelsGlobal.inspector_visible = false
        const win = open(1600, 800)
        win.library_width = 600
        resize(win, 1280)
        compare(win.library_width, 594)
        resize(win, 1600)
        compare(win.library_width, 594)
    }

    function test_refit_raises_a_small_size_to_the_minimum() {
        const win = open(1280, 800)
        win.library_width = 200
        compare(rect(win, "library_cell")[2], 200)
        resize(win, 1281)
        compare(win.library_width, 260)
    }

    function test_refit_follows_the_content_height() {
        const win = open(1280, 900)
        win.timeline_height = 700
        compare(rect(win, "timeline_cell")[3], 547)  // 900 − 353
        resize(win, 1280, 800)
        compare(win.timeline_height, 447)
        // Hidden: no re-fit touches it, however short the window.
        PanelsGlobal.timeline_visible = false
        resize(win, 1280, 650)
        compare(win.timeline_height, 447)
    }

    function test_maxima_never_drop_below_the_minima() {
        const win = open(600, 500)
        compare([win.library_max_width, win.inspector_max_width, win.assistant_max_width,
                 win.timeline_max_height], [260, 260, 260, 280])
    }

    // Each side is fitted against the others' stored widths, and the second
    // pass sees the first pass's results.
    function test_refit_runs_two_passes_in_order() {
        const win = open(1800, 900)
        win.inspector_width = 700
        resize(win, 1491)
        compare([win.library_width, win.inspector_width, win.assistant_width], [260, 540, 300])
        compare(rect(win, "preview_panel")[2], 360)
    }

    function test_theme_change_refits() {
        const win = open(1280, 800)
        win.library_width = 200
        ThemeGlobal.theme_index = 0
        compare(win.library_width, 260)
    }
}
