import QtQuick
import QtTest
import Tarvine

// The saved-projects list with its fading bar, and the bar members that the
// template grid shares.
TestCase {
    id: tc
    name: "ProjectList"
    when: windowShown
    visible: true
    width: 600
    height: 600

    Rectangle { anchors.fill: parent; color: ThemeGlobal.palette.background }

    property var parent_keys: []
    Item {
        id: holder
        width: 400
        height: 538
        Keys.onPressed: event => tc.parent_keys.push(event.key)
        ProjectList { id: list; anchors.fill: parent }
    }

    // A scroll area that overflows both ways, with a touch area beneath.
    property int presses_beneath: 0
    Item {
        id: both_ways
        x: 420
        width: 200
        height: 300
        visible: false
        MouseArea { anchors.fill: parent; onPressed: tc.presses_beneath += 1 }
        Flickable {
            id: wide
            anchors.fill: parent
            contentWidth: 1000
            contentHeight: 1000
            interactive: false
        }
        ScrollChrome {
            id: shared
            anchors.fill: parent
            flickable: wide
            has_horizontal: true
            vbar_name: "TemplateGridVerticalBar"
            hbar_name: "TemplateGridHorizontalBar"
            corner_name: "TemplateGridScrollCorner"
        }
    }

    function init() {
        probe.install_recording_handlers()
        probe.set_project_count(0)
        holder.width = 400
        holder.height = 538
        both_ways.visible = false
        ThemeGlobal.theme_index = 2
        mouseMove(tc, 590, 590)
        list.flickable.contentY = 0
        list.chrome.scroll_active = false
        tryCompare(list.chrome, "chrome_opacity", 0, 1000)
        probe.clear_calls()
        parent_keys = []
    }

    // The rows' column places them when the window polishes; a grab polishes.
    function rows(n) {
        probe.set_project_count(n)
        grabImage(tc)
    }
    function member(host, name) {
        const slot = findChild(host, name)
        verify(slot !== null, name)
        return slot.item
    }
    function cards() {
        const out = []
        const column = list.flickable.contentItem.children[0]
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].title !== undefined) out.push(column.children[i])
        return out.sort((a, b) => a.y - b.y)
    }
    function offset() { return -list.flickable.contentY }

    function test_rows_show_and_report_their_project() {
        const given = [["Beach trip", "just now", "/home/u/drafts/a b/project.tarvine"],
                      ["Zürich ü", "2 hours ago", "/home/u/drafts/ü x/project.tarvine"],
                      ["Old", "3 days ago", "/home/u/drafts/c/project.tarvine"]]
        probe.set_projects(given)
        grabImage(tc)
        const all = cards()
        compare(all.map(c => [c.x, c.y, c.width, c.height]), [[0, 0, 400, 52], [0, 54, 400, 52], [0, 108, 400, 52]])
        compare(all.map(c => [c.title, c.subtitle]), given.map(r => [r[0], r[1]]))
        compare(list.flickable.contentHeight, 160)

        mouseClick(all[1], 200, 26)
        compare(probe.calls, ["open_project " + given[1][2]])
        probe.clear_calls()
        mouseMove(all[1], 200, 26)
        mouseMove(all[1], 400 - 40, 26)
        mouseClick(all[1], 400 - 40, 26)
        compare(probe.calls, ["delete_project " + given[1][2]])
        verify(probe.grab_window(tc.Window.window, "project-list-delete-hovered"))
        mouseMove(all[2], 200, 26)
        verify(probe.grab_window(tc.Window.window, "project-list-row-hovered"))

        rows(1)
        compare(list.flickable.contentHeight, 52)
        rows(10)
        compare(list.flickable.contentHeight, 538)
    }

    function test_bar_exists_only_while_the_rows_overflow() {
        rows(10)
        compare(member(list, "ProjectListVerticalBar"), null)
        holder.height = 537
        const bar = member(list, "ProjectListVerticalBar")
        verify(bar !== null)
        // The list did not move: nothing shows and the bar takes no input.
        tryCompare(list.chrome, "chrome_opacity", 0, 1000)
        compare(list.chrome.bars_enabled, false)
        const slot = findChild(list, "ProjectListVerticalBar")
        compare([slot.x, slot.y, bar.width, bar.height, bar.opacity], [390, 0, 10, 537, 0])
        mouseMove(list, 395, 80)
        mouseClick(list, 395, 80)
        compare(probe.calls, ["open_project " + "/p/1/project.tarvine"])
        compare(list.chrome.chrome_opacity, 0)
        compare(member(list, "ProjectListHorizontalBar"), null)
        compare(member(list, "ProjectListScrollCorner"), null)
    }

    function test_keys_data() {
        return [
            { tag: "19 rows", rows: 19, keys: [[Qt.Key_PageDown, -300], [Qt.Key_PageDown, -600], [Qt.Key_End, -724],
                                               [Qt.Key_Down, -724], [Qt.Key_Up, -684], [Qt.Key_Home, 0]] },
            { tag: "one row", rows: 1, keys: [[Qt.Key_PageDown, 0], [Qt.Key_End, 0], [Qt.Key_Down, 0],
                                              [Qt.Key_Up, 0], [Qt.Key_PageUp, 0], [Qt.Key_Home, 0]] },
        ]
    }
    function test_keys(data) {
        rows(data.rows)
        holder.height = 300
        mouseClick(list, 200, 10)
        verify(list.activeFocus)
        probe.clear_calls()
        for (const [key, want] of data.keys) {
            keyClick(key)
            compare(offset(), want, "key " + key)
        }
        // Consumed: the parent saw none of them.
        compare(parent_keys, [])
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_A)
        compare(parent_keys, [Qt.Key_Return, Qt.Key_A])
        compare(probe.calls, [])
    }

    function test_bar_fades_after_the_list_stops() {
        rows(19)
        holder.height = 400
        tryCompare(list.chrome, "chrome_opacity", 0, 2000)
        mouseWheel(list, 200, 200, 0, -120)
        const stepped = Date.now()
        tryCompare(list.chrome, "chrome_opacity", 1, 500)
        verify(offset() < 0)
        wait(900 - (Date.now() - stepped))
        compare(list.chrome.chrome_opacity, 1)
        // 1100 ms of quiet and a 200 ms fade; the slack is for a loaded machine.
        tryCompare(list.chrome, "chrome_opacity", 0, 1500 - (Date.now() - stepped) + 1000)
        verify(member(list, "ProjectListVerticalBar") !== null)

        // The pointer on the bar holds it; leaving after the activity ended
        // fades at once.
        mouseWheel(list, 200, 200, 0, -120)
        tryCompare(list.chrome, "chrome_opacity", 1, 500)
        mouseMove(list, 395, 200)
        verify(list.chrome.vbar_hovered)
        tryCompare(list.chrome, "scroll_active", false, 2000)
        wait(300)
        compare(list.chrome.chrome_opacity, 1)
        verify(probe.grab_window(tc.Window.window, "project-list-scrolled-bar"))
        mouseMove(list, 200, 200)
        // Well inside the 1100 ms a new quiet period would take.
        tryCompare(list.chrome, "chrome_opacity", 0, 900)
    }

    function test_bar_leaves_after_the_fade_when_rows_go() {
        rows(19)
        holder.height = 400
        // Rows added while overflowing flash the bar with no scrolling.
        tryCompare(list.chrome, "chrome_opacity", 0, 2000)
        rows(20)
        compare(offset(), 0)
        tryCompare(list.chrome, "chrome_opacity", 1, 500)

        // Visible: stays until the fade has run out.
        rows(2)
        verify(member(list, "ProjectListVerticalBar") !== null)
        // Gone on the fade's last visible step, never before.
        tryVerify(() => member(list, "ProjectListVerticalBar") === null
                        || list.chrome.chrome_opacity <= 0.001, 2500)
        verify(list.chrome.chrome_opacity <= 0.001)
        tryVerify(() => member(list, "ProjectListVerticalBar") === null, 500)

        // Invisible: gone at once.
        rows(19)
        tryCompare(list.chrome, "chrome_opacity", 0, 2500)
        verify(member(list, "ProjectListVerticalBar") !== null)
        rows(2)
        compare(member(list, "ProjectListVerticalBar"), null)
    }

    function test_thumb_drag_and_track_press() {
        rows(19)
        holder.height = 400
        mouseWheel(list, 200, 200, 0, 120)  // up at the top: shows the bar, moves nothing
        list.chrome.note_scroll()
        tryCompare(list.chrome, "bars_enabled", true)
        list.flickable.contentY = 0
        const bar = member(list, "ProjectListVerticalBar")
        // Thumb 156.25 of a 400 track, 243.75 of travel: press on it and drag 40 px.
        mousePress(bar, 5, 100)
        mouseMove(bar, 5, 120)
        mouseMove(bar, 5, 140)
        fuzzyCompare(offset(), -102.4, 0.01)
        mouseRelease(bar, 5, 140)
        mousePress(bar, 5, 380)
        compare(offset(), -624)
        mouseRelease(bar, 5, 380)
        compare(probe.calls, [])
    }

    function test_shared_members_on_both_axes() {
        both_ways.visible = true
        const v = member(both_ways, "TemplateGridVerticalBar")
        const h = member(both_ways, "TemplateGridHorizontalBar")
        const corner = member(both_ways, "TemplateGridScrollCorner")
        verify(v !== null && h !== null && corner !== null)
        tryCompare(findChild(both_ways, "TemplateGridVerticalBar"), "height", 290, 1000)
        tryCompare(findChild(both_ways, "TemplateGridHorizontalBar"), "width", 190, 1000)
        wide.contentY = 10  // shows the chrome and enables the corner
        tryCompare(shared, "chrome_opacity", 1, 500)
        mouseClick(both_ways, 195, 295)
        compare(presses_beneath, 0)
        mouseClick(both_ways, 100, 100)
        compare(presses_beneath, 1)

        // The project list has no second axis, however narrow.
        rows(19)
        holder.width = 100
        list.chrome.note_scroll()
        compare(member(list, "ProjectListHorizontalBar"), null)
        compare(member(list, "ProjectListScrollCorner"), null)
    }
}
