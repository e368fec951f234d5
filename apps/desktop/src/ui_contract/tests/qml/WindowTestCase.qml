import QtQuick
import QtTest
import Tarvine

// A test case that opens root windows and reads their items as rectangles in
// window coordinates. Every test starts in the editor with every panel wanted.
TestCase {
    id: tc
    when: windowShown

    Component {
        id: main_window
        MainWindow {}
    }

    function init() {
        PanelsGlobal.launch_visible = false
        PanelsGlobal.preview_maximized = false
        PanelsGlobal.library_visible = true
        PanelsGlobal.inspector_visible = true
        PanelsGlobal.assistant_visible = true
        PanelsGlobal.timeline_visible = true
        ThemeGlobal.theme_index = 2
    }

    // A shown root window of w × h; the minimum size is cleared so that the
    // narrow windows of the layout rules can be made.
    function open(w, h) {
        const win = createTemporaryObject(main_window, tc, {
            minimumWidth: 0, minimumHeight: 0, width: w, height: h, visible: true })
        verify(win !== null)
        tryCompare(win, "width", w)
        tryCompare(win, "height", h)
        return win
    }
    Component {
        id: spy
        SignalSpy {}
    }
    // The platform reports a new geometry later; the window's own change
    // signal (and with it the re-fit) comes only then.
    function resize(win, w, h) {
        for (const [name, value] of [["width", w], ["height", h]]) {
            if (value === undefined || win[name] === value)
                continue
            const changed = createTemporaryObject(spy, tc, { target: win, signalName: name + "Changed" })
            win[name] = value
            changed.wait()
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    // The loaded item of the slot called `name`, or null when it does not exist.
    function loaded(win, name) {
        const slot = find(win.contentItem, name)
        verify(slot !== null, name)
        return slot.item
    }
    function rect(win, name) {
        const item = find(win.contentItem, name)
        verify(item !== null, name)
        const p = item.mapToItem(null, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }
    function editor_rects(win) {
        return ["editor_header", "library_cell", "library_divider_cell", "preview_panel",
                "inspector_divider_cell", "inspector_cell", "assistant_divider_cell", "assistant_cell",
                "timeline_divider_cell", "timeline_cell"].map(n => n + " " + rect(win, n).join(","))
    }
}
