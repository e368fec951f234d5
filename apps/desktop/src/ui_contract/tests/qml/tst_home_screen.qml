import QtQuick
import QtTest
import Tarvine

// The home screen in the root window: top bar, sidebar and page switching.
WindowTestCase {
    name: "HomeScreen"

    function init() {
        PanelsGlobal.launch_visible = true
        PanelsGlobal.window_controls_hidden = false
        UpdatesGlobal.update_available = false
        UpdatesGlobal.update_version = ""
        TemplatesGlobal.templates_state = "idle"
        TemplatesGlobal.template_category = "all"
        ThemeGlobal.theme_index = 2
        probe.install_recording_handlers()
        probe.set_project_count(0)
        probe.clear_calls()
    }

    function home_of(win) { return loaded(win, "home_face") }
    function part(win, name) {
        const found = find(win.contentItem, name)
        verify(found !== null, name)
        return found
    }
    function opened(w) {
        const win = open(w === undefined ? 1280 : w, 800)
        waitForRendering(win.contentItem)
        probe.clear_calls()
        return win
    }
    function click_item(win, name) {
        const item = part(win, name)
        mouseClick(item, item.width / 2, item.height / 2)
    }

    function test_starts_on_the_projects_page() {
        const win = opened()
        verify(loaded(win, "ProjectsPage") !== null)
        compare(loaded(win, "TemplatesPage"), null)
        compare([part(win, "nav_home").active, part(win, "nav_templates").active, part(win, "nav_learn").active],
                [true, false, false])
        compare(part(win, "nav_learn").badge, "Soon")
        compare(probe.calls, [])
    }

    function test_templates_click_data() {
        return [
            { tag: "idle", state: "idle", category: "all", calls: ["load_templates all"] },
            { tag: "idle, travel", state: "idle", category: "travel", calls: ["load_templates travel"] },
            { tag: "results", state: "results", category: "all", calls: [] },
            { tag: "empty", state: "empty", category: "all", calls: [] },
            { tag: "loading", state: "loading", category: "all", calls: [] },
            { tag: "error", state: "error", category: "all", calls: [] },
        ]
    }
    function test_templates_click(data) {
        const win = opened()
        TemplatesGlobal.templates_state = data.state
        TemplatesGlobal.template_category = data.category
        click_item(win, "nav_templates")
        compare(probe.calls, data.calls)
        compare(loaded(win, "ProjectsPage"), null)
        const gallery = loaded(win, "TemplatesPage")
        verify(gallery !== null)
        compare(part(win, "nav_templates").active, true)
        click_item(win, "nav_templates")
        compare(loaded(win, "TemplatesPage"), gallery)
        compare(probe.calls, data.state === "idle" ? data.calls.concat(data.calls) : [])
        click_item(win, "nav_home")
        verify(loaded(win, "ProjectsPage") !== null)
        compare(loaded(win, "TemplatesPage"), null)
        probe.clear_calls()
        const page = loaded(win, "ProjectsPage")
        click_item(win, "nav_learn")
        compare(loaded(win, "ProjectsPage"), page)
        compare(part(win, "nav_learn").active, false)
        compare(probe.calls, [])
    }

    function test_drag_area() {
        const win = opened()
        const bar = part(win, "top_bar")
        mousePress(bar, 300, 20)
        mouseMove(bar, 302, 22)
        compare(probe.calls, [])
        mouseMove(bar, 303, 20)
        compare(probe.calls, ["start_window_drag"])
        mouseRelease(bar, 303, 20)
        probe.clear_calls()
        mouseClick(bar, 500, 20)
        compare(probe.calls, [])
        mouseDoubleClickSequence(bar, 500, 20)
        compare(probe.calls, ["toggle_window_maximized"])
        probe.clear_calls()
        // A press on a window button never drags.
        mousePress(bar, 1280 - 100, 20)
        mouseMove(bar, 1280 - 90, 25)
        mouseRelease(bar, 1280 - 90, 25)
        compare(probe.calls.filter(c => c === "start_window_drag"), [])
    }

    function test_window_controls() {
        const win = opened()
        compare(["HomeMinimizeButton", "HomeMaximizeButton", "HomeCloseButton"].map(n => rect(win, n)[0]),
                [1280 - 132, 1280 - 88, 1280 - 44])
        PanelsGlobal.window_controls_hidden = true
        compare(["HomeMinimizeButton", "HomeMaximizeButton", "HomeCloseButton"].map(n => loaded(win, n)),
                [null, null, null])
        mouseDoubleClickSequence(part(win, "top_bar"), 1280 - 20, 20)
        compare(probe.calls, ["toggle_window_maximized"])
        PanelsGlobal.window_controls_hidden = false
        waitForRendering(win.contentItem)
        compare(["HomeMinimizeButton", "HomeMaximizeButton", "HomeCloseButton"].map(n => rect(win, n)[0]),
                [1280 - 132, 1280 - 88, 1280 - 44])
        probe.clear_calls()
        click_item(win, "HomeCloseButton")
        compare(probe.calls, ["close_window"])
    }

    function test_update_banner() {
        const win = opened()
        compare(loaded(win, "HomeUpdateBanner"), null)
        const brand = rect(win, "brand")
        const nav = rect(win, "navigation")
        UpdatesGlobal.update_version = "1.4.0"
        UpdatesGlobal.update_available = true
        waitForRendering(win.contentItem)
        const banner = rect(win, "HomeUpdateBanner")
        const sidebar = rect(win, "sidebar")
        compare([banner[0], banner[2], banner[3]], [24, 204, 30])
        compare(banner[1] + banner[3], sidebar[1] + sidebar[3] - 24)
        compare([rect(win, "brand"), rect(win, "navigation")], [brand, nav])
        compare(findChild(loaded(win, "HomeUpdateBanner"), "label").text, "Update available — 1.4.0")
        click_item(win, "HomeUpdateBanner")
        compare(probe.calls, ["open_update_download"])
    }

    function test_sidebar_geometry_data() {
        return [ { tag: "700", w: 700 }, { tag: "1600", w: 1600 } ]
    }
    function test_sidebar_geometry(data) {
        const win = opened(data.w)
        compare(rect(win, "sidebar"), [0, 40, 252, 760])
        compare(rect(win, "content_area"), [252, 40, data.w - 252, 760])
        compare(rect(win, "divider"), [251, 40, 1, 760])
        compare(["nav_home", "nav_templates", "nav_learn"].map(n => rect(win, n)),
                [0, 1, 2].map(i => [24, rect(win, "nav_home")[1] + 36 * i, 204, 34]))
        const logo = rect(win, "logo")
        compare([logo[0], logo[2], logo[3]], [24, 28, 28])
        compare([rect(win, "product_name")[0], rect(win, "tagline")[0]], [60, 60])
        for (const theme of [0, 1, 2]) {
            ThemeGlobal.theme_index = theme
            const image = grabImage(win.contentItem)
            const bg = Qt.color(ThemeGlobal.palette.background)
            const want = Qt.rgba(bg.r + (1 - bg.r) * 18 / 255, bg.g + (1 - bg.g) * 18 / 255,
                                 bg.b + (1 - bg.b) * 18 / 255, 1)
            const got = image.pixel(251, 600)
            verify(Math.abs(got.r - want.r) * 255 <= 1.5 && Math.abs(got.g - want.g) * 255 <= 1.5
                   && Math.abs(got.b - want.b) * 255 <= 1.5, "divider in theme " + theme)
            const side = image.pixel(100, 600)
            verify(Math.abs(side.r - bg.r) * 255 <= 1 && Math.abs(side.b - bg.b) * 255 <= 1)
        }
    }

    function test_theme_and_accessibility() {
        const win = opened()
        const page = loaded(win, "ProjectsPage")
        ThemeGlobal.theme_index = 0
        compare(home_of(win).color, Qt.color("#141414"))
        compare(loaded(win, "ProjectsPage"), page)
        compare(part(win, "logo").Accessible.role, Accessible.Graphic)
        for (const [name, text] of [["product_name", "Tarvine"], ["tagline", "Prompt-to-edit video"]]) {
            compare(part(win, name).Accessible.role, Accessible.StaticText)
            compare(part(win, name).Accessible.name, text)
        }
        for (const name of ["nav_home", "nav_templates", "nav_learn"]) {
            const label = findChild(part(win, name), "label")
            compare(label.Accessible.role, Accessible.StaticText)
            compare(label.Accessible.name, part(win, name).label)
        }
    }

    function test_grabs() {
        const win = opened()
        probe.set_projects([["Beach trip", "just now", "/d/1/project.tarvine"],
                            ["Alpine hike", "2 hours ago", "/d/2/project.tarvine"],
                            ["Untitled project", "3 days ago", "/d/3/project.tarvine"]])
        for (const theme of [0, 1, 2]) {
            ThemeGlobal.theme_index = theme
            for (const banner of [false, true]) {
                UpdatesGlobal.update_version = "1.4.0"
                UpdatesGlobal.update_available = banner
                for (const page of ["nav_home", "nav_templates"]) {
                    TemplatesGlobal.templates_state = "results"
                    click_item(win, page)
                    waitForRendering(win.contentItem)
                    verify(probe.grab_window(win, "home-" + page.substring(4) + "-theme" + theme
                                                  + (banner ? "-banner" : "")))
                }
            }
        }
    }
}
