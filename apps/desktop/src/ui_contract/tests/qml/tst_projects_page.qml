import QtQuick
import QtTest
import Tarvine

// The projects page: heading, start cards, the count badge and the empty
// state or the list.
TestCase {
    id: tc
    name: "ProjectsPage"
    when: windowShown
    visible: true
    width: 1400
    height: 1000

    Rectangle { anchors.fill: parent; color: ThemeGlobal.palette.background }
    ProjectsPage { id: page; width: 1028; height: 800 }

    function init() {
        probe.install_recording_handlers()
        probe.set_project_count(0)
        page.width = 1028
        page.height = 800
        ThemeGlobal.theme_index = 2
        mouseMove(tc, 1390, 990)
        settle()
        probe.clear_calls()
    }

    // Layouts place their cells when the window polishes; a grab polishes.
    function settle() { return grabImage(tc) }
    function part(name) {
        const found = findChild(page, name)
        verify(found !== null, name)
        return found
    }
    function slot(name) { return part(name).item }
    function box(item) {
        const p = item.mapToItem(page, 0, 0)
        return [p.x, p.y, item.width, item.height]
    }
    function near(got, want) {
        want = Qt.color(want)
        return Math.abs(got.r - want.r) * 255 <= 2.01 && Math.abs(got.g - want.g) * 255 <= 2.01
            && Math.abs(got.b - want.b) * 255 <= 2.01
    }

    function test_parts_follow_the_project_count() {
        compare(slot("ProjectsCountBadge"), null)
        compare(slot("ProjectList"), null)
        const empty = slot("ProjectsEmpty")
        verify(empty !== null)
        compare(part("projects_title").text, "Your projects")
        const lines = findChild(empty, "lines")
        compare([findChild(empty, "title").text, findChild(empty, "description").text],
                ["No projects yet", "New projects you create are saved automatically and appear here."])
        verify(Math.abs(lines.y - (empty.height - lines.height) / 2) <= 1)
        verify(probe.grab_window(tc.Window.window, "projects-page-empty-theme2"))

        probe.set_project_count(1)
        compare(slot("ProjectsEmpty"), null)
        verify(slot("ProjectList") !== null)
        compare(findChild(slot("ProjectsCountBadge"), "count").text, "1")
        probe.set_project_count(0)
        compare([slot("ProjectsCountBadge"), slot("ProjectList")], [null, null])
        verify(slot("ProjectsEmpty") !== null)

        probe.set_project_count(9)
        settle()
        const nine = slot("ProjectsCountBadge").width
        probe.set_project_count(10)
        settle()
        const badge = slot("ProjectsCountBadge")
        const count = findChild(badge, "count")
        verify(Math.abs(badge.width - nine - count.contentWidth / 2) <= 1, badge.width + " " + nine)
        compare([count.x, badge.width - count.x - count.width], [8, 8])
        compare(part("ProjectsCountBadge").width, badge.width)
    }

    function test_widths_data() {
        return [
            { tag: "900", w: 900, first: 510, second: 550 },
            { tag: "1090", w: 1090, first: 700, second: 740 },
            { tag: "1400", w: 1400, first: 700, second: 740 },
        ]
    }
    function test_widths(data) {
        page.width = data.w
        settle()
        const first = part("new_project_card")
        const second = part("open_file_card")
        compare([box(first)[0], first.width, box(second)[0], second.width], [30, data.first, data.second, 320])
        compare([box(part("heading"))[2], box(part("projects_section"))[2]], [data.w - 60, data.w - 60])
    }

    function test_heights_data() {
        return [ { tag: "600", h: 600 }, { tag: "1000", h: 1000 } ]
    }
    function test_heights(data) {
        page.height = data.h
        for (const n of [0, 5]) {
            probe.set_project_count(n)
            settle()
            compare([part("new_project_card").height, part("open_file_card").height], [156, 156])
            const heading = box(part("heading"))
            const section = box(part("projects_section"))
            compare(section[1], 16 + heading[3] + 24 + 156 + 24)
            compare(section[1] + section[3], data.h - 24)
            const header = box(part("projects_header"))
            const body = box(part(n === 0 ? "ProjectsEmpty" : "ProjectList"))
            compare(header[3], part("projects_title").implicitHeight)
            compare(body[1], header[1] + header[3] + 8)
            compare(body[1] + body[3], data.h - 24)
        }
    }

    function test_clicks_data() {
        return [
            { tag: "new project card", x: 300, y: 150, calls: ["new_project"] },
            { tag: "open file card", x: 900, y: 150, calls: ["open_project_file"] },
            { tag: "heading", x: 60, y: 30, calls: [] },
            { tag: "your projects row", x: 60, y: 280, calls: [] },
            { tag: "empty state", x: 500, y: 500, calls: [] },
            { tag: "right of the cards", x: 1200, y: 150, calls: [] },
        ]
    }
    function test_clicks(data) {
        page.width = 1400
        settle()
        mouseClick(page, data.x, data.y)
        compare(probe.calls, data.calls)
    }

    function test_narrow_page_cuts_lines() {
        page.width = 300
        const image = settle()
        const subtitle = part("subtitle")
        compare(subtitle.lineCount, 1)
        verify(!subtitle.truncated)
        verify(subtitle.clip)
        verify(subtitle.implicitWidth > 240)
        // No ink right of W − 30 on the subtitle's line.
        const line = box(subtitle)
        const bg = Qt.color(ThemeGlobal.palette.background)
        for (let x = 271; x < 300; ++x)
            for (let y = line[1]; y < line[1] + line[3]; y += 2)
                verify(near(image.pixel(x, y), bg), "ink at " + x + "," + y)
        const description = findChild(slot("ProjectsEmpty"), "description")
        compare(description.lineCount, 1)
        verify(description.clip)
        verify(description.implicitWidth > description.width)
        // Centred and cut on both sides.
        verify(description.contentWidth > description.width)
        verify(probe.grab_window(tc.Window.window, "projects-page-narrow"))
    }

    function test_themes_data() {
        return [
            { tag: "default", theme: 0, text: "#FFFFFF", secondary: "#A3A3A3", card: "#262626", radius: 8 },
            { tag: "ember", theme: 1, text: "#F4EDE3", secondary: "#B0A395", card: "#241E19", radius: 10 },
            { tag: "dark-blue", theme: 2, text: "#EEF0F4", secondary: "#9AA3B5", card: "#1A2030", radius: 8 },
        ]
    }
    function test_themes(data) {
        const before = [box(part("new_project_card")), box(part("projects_section")), part("title").font.pixelSize]
        ThemeGlobal.theme_index = data.theme
        settle()
        compare(String(part("title").color).toUpperCase(), data.text)
        compare(String(part("subtitle").color).toUpperCase(), data.secondary)
        const card = findChild(part("new_project_card"), "card")
        compare([String(card.color).toUpperCase(), card.radius], [data.card, data.radius])
        compare(slot("ProjectsEmpty").border.color, Qt.color("#12FFFFFF"))
        compare([box(part("new_project_card")), box(part("projects_section")), part("title").font.pixelSize], before)
        compare([part("title").font.pixelSize, part("title").font.weight], [22, 600])
        verify(probe.grab_window(tc.Window.window, "projects-page-empty-theme" + data.theme))
        probe.set_projects([["Beach trip", "just now", "/d/1/project.tarvine"],
                            ["Alpine hike", "2 hours ago", "/d/2/project.tarvine"],
                            ["Untitled project", "3 days ago", "/d/3/project.tarvine"]])
        settle()
        compare(slot("ProjectsCountBadge").color, Qt.color("#0FFFFFFF"))
        verify(probe.grab_window(tc.Window.window, "projects-page-three-theme" + data.theme))
    }
}
