import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "HomeWidgets"
    when: windowShown
    visible: true
    width: 700
    height: 480

    Rectangle { anchors.fill: parent; color: "black" }

    property var calls: []

    HomeNavItem { id: nav; x: 10; y: 10; width: 220; label: "Templates"; onClicked: tc.calls.push("nav") }
    HomeNavItem { id: learn; x: 10; y: 50; width: 220; label: "Learn"; enabled: false; badge: "Soon" }

    StartProjectCard {
        id: new_card
        x: 10; y: 100; width: 300; height: 156
        primary: true
        title: "New project"
        description: "Start with a blank timeline."
        onClicked: tc.calls.push("new")
    }
    StartProjectCard {
        id: open_card
        x: 320; y: 100; width: 320; height: 156
        title: "Open file…"
        description: "Import a .tarvine into your projects."
        onClicked: tc.calls.push("open file")
    }

    ProjectCard {
        id: project
        x: 10; y: 280; width: 520
        title: "Holiday cut"
        subtitle: "Edited 2 days ago"
        onOpen_clicked: tc.calls.push("open")
        onDelete_clicked: tc.calls.push("delete")
    }
    ProjectCard {
        id: narrow
        x: 10; y: 350; width: minimum_width
        title: "A title far too long to fit in the narrowest row"
        subtitle: "and a second line just as long as the first one"
    }

    function init() {
        mouseMove(tc, 690, 470)
        ThemeGlobal.theme_index = 0
        nav.active = false
        nav.enabled = true
        nav.badge = ""
        new_card.primary = true
        new_card.description = "Start with a blank timeline."
        project.title = "Holiday cut"
        project.subtitle = "Edited 2 days ago"
        settle()
        calls = []
    }

    function part(item, name) {
        const found = findChild(item, name)
        verify(found !== null, name)
        return found
    }
    // Layouts place their cells when the window polishes; a grab polishes.
    function settle() { grabImage(tc) }
    function pixel_at(item, x, y) {
        const at = item.mapToItem(tc, x, y)
        return grabImage(tc).pixel(Math.floor(at.x), Math.floor(at.y))
    }
    // Channel by channel, within `steps` of rounding.
    function near(got, want, steps) {
        want = Qt.color(want)
        const d = (steps === undefined ? 1 : steps) + 0.01
        return Math.abs(got.r - want.r) * 255 <= d && Math.abs(got.g - want.g) * 255 <= d
            && Math.abs(got.b - want.b) * 255 <= d
    }
    // `top` (with its alpha) over the opaque `under`.
    function over(top, under) {
        const t = Qt.color(top), u = Qt.color(under)
        return Qt.rgba(t.r * t.a + u.r * (1 - t.a), t.g * t.a + u.g * (1 - t.a), t.b * t.a + u.b * (1 - t.a), 1)
    }
    function expect_pixel(item, x, y, want, steps) {
        const got = pixel_at(item, x, y)
        verify(near(got, want, steps), "at " + x + "," + y + ": got " + got + ", want " + want)
    }
    function x_in(item, child) { return child.mapToItem(item, 0, 0).x }
    function y_in(item, child) { return child.mapToItem(item, 0, 0).y }
    function grab(name) { verify(probe.grab_window(tc.Window.window, name)) }

    // --- the navigation item ---

    function test_nav_badge_takes_its_cell_from_the_spacer() {
        const p = ThemeGlobal.palette
        const spacer = part(nav, "spacer")
        const loader = part(nav, "badge")
        compare(loader.item, null)
        compare(x_in(nav, spacer) + spacer.width, nav.width - p.padding)
        const free = spacer.width

        nav.badge = "Soon"
        settle()
        verify(loader.item !== null)
        const tag = loader.item
        const text = part(tag, "badge_text")
        compare(tag.width, Math.ceil(text.implicitWidth) + 2 * p.spacing)
        compare(x_in(nav, tag) + tag.width, nav.width - p.padding)
        compare(spacer.width, free - tag.width - p.spacing)
        compare(tag.height, part(nav, "row").height)
        compare(text.x, (tag.width - text.width) / 2)
        grab("home-nav-items")

        nav.badge = ""
        settle()
        compare(loader.item, null)
        compare(spacer.width, free)
        compare(x_in(nav, spacer) + spacer.width, nav.width - p.padding)
    }

    function test_nav_row_is_centred_with_label_against_left_padding() {
        const row = part(nav, "row")
        const label = part(nav, "label")
        compare(nav.height, 34)
        compare(row.y, (34 - row.height) / 2)
        compare(row.height, label.implicitHeight)
        compare(x_in(nav, label), ThemeGlobal.palette.padding)
    }

    function test_nav_states_data() {
        return [
            { tag: "idle", active: false, enabled: true, hover: false, fill: 0x00, label: "text", clicks: 1 },
            { tag: "hovered", active: false, enabled: true, hover: true, fill: 0x0A, label: "text", clicks: 1 },
            { tag: "disabled under the pointer", active: false, enabled: false, hover: true, fill: 0x00,
              label: "text_muted", clicks: 0 },
            { tag: "active under the pointer", active: true, enabled: true, hover: true, fill: 0x12,
              label: "accent", clicks: 1 },
            { tag: "active and disabled", active: true, enabled: false, hover: true, fill: 0x12,
              label: "accent", clicks: 0 },
        ]
    }
    function test_nav_states(row) {
        nav.active = row.active
        nav.enabled = row.enabled
        if (row.hover) mouseMove(nav, nav.width - 30, 17)
        const grey = row.fill / 255
        expect_pixel(nav, nav.width - 20, 17, Qt.rgba(grey, grey, grey, 1))
        verify(Qt.colorEqual(part(nav, "label").color, ThemeGlobal.palette[row.label]))
        mouseClick(nav, nav.width - 30, 17)
        compare(calls.length, row.clicks)
        // Leaving gives the fill of an entry without the pointer.
        mouseMove(tc, 690, 470)
        const rest = row.active ? 0x12 / 255 : 0
        expect_pixel(nav, nav.width - 20, 17, Qt.rgba(rest, rest, rest, 1))
    }

    function test_nav_follows_theme() {
        nav.badge = "Soon"
        for (const index of [1, 2, 0]) {
            ThemeGlobal.theme_index = index
            settle()
            const p = ThemeGlobal.palette
            verify(Qt.colorEqual(part(nav, "label").color, p.text))
            verify(Qt.colorEqual(part(learn, "label").color, p.text_muted))
            compare(part(nav, "background").radius, p.radius_medium)
            compare(part(nav, "badge").item.radius, p.radius_small)
            compare(part(nav, "row").x, p.padding)
            compare(part(nav, "spacer").x + part(nav, "spacer").width + p.spacing, part(nav, "badge").x)
        }
    }

    // --- the start project cards ---

    function test_card_colours_under_pointer_data() {
        return [
            { tag: "primary", primary: true, border: "#24FFFFFF", hover_border: "accent" },
            { tag: "secondary", primary: false, border: "#14FFFFFF", hover_border: "#33FFFFFF" },
        ]
    }
    function test_card_colours_under_pointer(row) {
        const p = ThemeGlobal.palette
        new_card.primary = row.primary
        const border = c => c === "accent" ? p.accent : Qt.color(c)
        // The top border's middle, and a fill spot clear of the tile and texts.
        expect_pixel(new_card, 150, 0, over(border(row.border), "black"), 2)
        expect_pixel(new_card, 280, 30, p.card)
        mouseMove(new_card, 150, 60)
        expect_pixel(new_card, 150, 0, over(border(row.hover_border), "black"), 2)
        expect_pixel(new_card, 280, 30, p.card_hover)
        if (row.primary) grab("home-start-cards-hovered")
        mouseMove(tc, 690, 470)
        expect_pixel(new_card, 280, 30, p.card)
    }

    function test_card_primary_swaps_icon_and_tile() {
        const p = ThemeGlobal.palette
        const tile = part(new_card, "tile")
        const plus = part(new_card, "plus_icon")
        const folder = part(new_card, "folder_icon")
        for (const primary of [true, false, true]) {
            new_card.primary = primary
            compare(plus.item !== null, primary)
            compare(folder.item !== null, !primary)
            const icon = primary ? plus.item : folder.item
            verify(String(icon.source).indexOf(primary ? "/plus/" : "/folder-open/") >= 0, String(icon.source))
            expect_pixel(tile, 3, 20, primary ? p.accent : over("#12FFFFFF", p.card))
            // The icon's stroke shows in its tint somewhere in its box.
            const want = primary ? p.on_accent : p.text_secondary
            tryVerify(() => {
                const img = grabImage(tc)
                const at = tile.mapToItem(tc, 10, 10)
                for (let y = 0; y < 20; ++y)
                    for (let x = 0; x < 20; ++x)
                        if (near(img.pixel(at.x + x, at.y + y), want, 24)) return true
                return false
            }, 1000, "icon tinted " + want)
        }
    }

    function test_card_wrapping_description_keeps_its_bottom() {
        const pl = ThemeGlobal.palette.padding_large
        const tile = part(new_card, "tile")
        const title = part(new_card, "title")
        const description = part(new_card, "description")
        compare(description.lineCount, 1)
        const title_y = y_in(new_card, title)
        const one_line = description.height
        compare(y_in(new_card, description) + description.height, new_card.height - pl)
        compare(y_in(new_card, title) + title.height + ThemeGlobal.palette.spacing_small, y_in(new_card, description))

        new_card.description = "Start with a blank timeline, then bring in clips, music and titles."
        settle()
        compare(description.lineCount, 2)
        const added = description.height - one_line
        verify(added > 0)
        compare(y_in(new_card, description) + description.height, new_card.height - pl)
        compare(y_in(new_card, title), title_y - added)
        compare(y_in(new_card, tile), pl)
        compare(x_in(new_card, tile), pl)
        compare(description.width, new_card.width - 2 * pl)
        grab("home-start-card-wrapped")
    }

    function test_card_click_anywhere_data() {
        return [ { tag: "tile", part: "tile" }, { tag: "title", part: "title" },
                 { tag: "description", part: "description" } ]
    }
    function test_card_click_anywhere(row) {
        const target = part(open_card, row.part)
        mouseClick(target, 5, target.height / 2)
        compare(calls, ["open file"])
    }

    function test_card_follows_theme() {
        ThemeGlobal.theme_index = 1
        const p = ThemeGlobal.palette
        expect_pixel(new_card, 280, 30, p.card)
        expect_pixel(new_card, 150, 0, over("#24FFFFFF", "black"), 2)
        compare(part(new_card, "card").radius, p.radius_large)
        expect_pixel(part(new_card, "tile"), 3, 20, p.accent)
        verify(String(part(new_card, "plus_icon").item.source).endsWith(String(p.on_accent).substring(1)))
        verify(String(part(open_card, "folder_icon").item.source).endsWith(String(p.text_secondary).substring(1)))
        verify(Qt.colorEqual(part(new_card, "title").color, p.text))
        verify(Qt.colorEqual(part(new_card, "description").color, p.text_secondary))
        mouseMove(new_card, 150, 60)
        expect_pixel(new_card, 150, 0, p.accent, 2)
    }

    // --- the project row ---

    function test_project_long_texts_elide_in_place() {
        const p = ThemeGlobal.palette
        const title = part(project, "title")
        const subtitle = part(project, "subtitle")
        const hint = part(project, "hint_cell")
        const text_cell = part(project, "text_cell")
        const hint_x = x_in(project, hint)
        const heights = [title.height, subtitle.height]
        compare(hint_x, project.width - p.padding - 64)
        compare(text_cell.width, project.width - p.spacing - 56 - 64 - 3 * p.padding)

        project.title = "A very long project title ".repeat(8)
        project.subtitle = "A very long second line ".repeat(8)
        settle()
        for (const label of [title, subtitle]) {
            verify(label.truncated)
            compare(label.lineCount, 1)
            compare(label.width, text_cell.width)
        }
        compare([title.height, subtitle.height], heights)
        compare(x_in(project, hint), hint_x)
        compare(hint.width, 64)
        // The two lines form one block centred in the row, 2 px apart.
        const top = y_in(project, title)
        compare(y_in(project, subtitle), top + title.height + 2)
        compare(top, (52 - (title.height + 2 + subtitle.height)) / 2)
        mouseMove(project, 100, 26)
        grab("home-project-row-long")
    }

    function test_project_pointer_states() {
        const p = ThemeGlobal.palette
        const open_label = part(project, "open_label")
        const delete_label = part(project, "delete_label")
        const hint_x = x_in(project, part(project, "hint_cell"))
        const row_fill = over("#0AFFFFFF", "black")
        compare(project.hovered, false)
        compare(open_label.parent.opacity, 0)
        expect_pixel(project, 300, 3, "black")

        mouseMove(project, 200, 26)
        compare(project.hovered, true)
        compare(open_label.parent.opacity, 1)
        verify(Qt.colorEqual(open_label.color, p.accent))
        compare(delete_label.parent.opacity, 0)
        expect_pixel(project, 300, 3, row_fill)
        expect_pixel(project, hint_x + 3, 26, row_fill)
        grab("home-project-row-hovered")

        mouseMove(project, hint_x + 32, 26)
        compare(project.hovered, true)
        compare(open_label.parent.opacity, 0)
        compare(delete_label.parent.opacity, 1)
        verify(Qt.colorEqual(delete_label.color, "#FFFF6B6B"))
        expect_pixel(project, hint_x + 3, 26, over("#33E81123", row_fill))
        expect_pixel(project, 300, 3, row_fill)
        grab("home-project-row-delete")

        mouseMove(project, 200, 26)
        compare(open_label.parent.opacity, 1)
        compare(delete_label.parent.opacity, 0)
        expect_pixel(project, hint_x + 3, 26, row_fill)

        mouseMove(tc, 690, 470)
        compare(project.hovered, false)
        expect_pixel(project, 300, 3, "black")
    }

    function test_project_clicks_data() {
        return [
            { tag: "delete band middle", dx: 32, y: 26, want: ["delete"] },
            { tag: "delete band top edge", dx: 1, y: 12, want: ["delete"] },
            { tag: "delete band bottom edge", dx: 63, y: 39, want: ["delete"] },
            { tag: "hint cell above the band", dx: 32, y: 6, want: ["open"] },
            { tag: "hint cell below the band", dx: 32, y: 45, want: ["open"] },
            { tag: "text cell", dx: -200, y: 26, want: ["open"] },
            { tag: "icon tile", dx: -400, y: 26, want: ["open"] },
        ]
    }
    function test_project_clicks(row) {
        const x = project.width - ThemeGlobal.palette.padding - 64 + row.dx
        mouseMove(project, 200, 26)
        mouseMove(project, x, row.y)
        mouseClick(project, x, row.y)
        compare(calls, row.want)
    }

    function test_project_delete_spot_unreachable_from_outside() {
        const x0 = project.width - ThemeGlobal.palette.padding - 64
        for (const [dx, y] of [[1, 12], [32, 26], [63, 39]]) {
            mouseMove(tc, 690, 470)
            compare(project.hovered, false)
            mousePress(project, x0 + dx, y)
            mouseRelease(project, x0 + dx, y)
        }
        compare(calls, ["open", "open", "open"])
    }

    function test_project_narrowest_width() {
        const p = ThemeGlobal.palette
        const tile_cell = part(narrow, "tile_cell")
        const text_cell = part(narrow, "text_cell")
        const hint = part(narrow, "hint_cell")
        verify(narrow.text_minimum_width > 0)
        compare(narrow.width, p.spacing + 56 + p.padding + narrow.text_minimum_width + p.padding + 64 + p.padding)
        compare(x_in(narrow, tile_cell), p.spacing)
        compare(tile_cell.width, 56)
        compare(text_cell.width, narrow.text_minimum_width)
        compare(x_in(narrow, text_cell), p.spacing + 56 + p.padding)
        compare(x_in(narrow, hint), x_in(narrow, text_cell) + text_cell.width + p.padding)
        compare(hint.width, 64)
        compare(x_in(narrow, hint) + 64, narrow.width - p.padding)
        const tile = part(narrow, "tile")
        compare([tile.width, tile.height, y_in(narrow, tile)], [56, 34, 9])
        verify(part(narrow, "title").truncated)
    }

    function test_project_follows_theme_fixed_colours_stay() {
        const tile = part(project, "tile")
        for (const index of [1, 0]) {
            ThemeGlobal.theme_index = index
            const p = ThemeGlobal.palette
            verify(String(part(project, "icon").source).endsWith(String(p.text_muted).substring(1)))
            verify(Qt.colorEqual(part(project, "open_label").color, p.accent))
            verify(Qt.colorEqual(part(project, "delete_label").color, p.text_muted))
            verify(Qt.colorEqual(part(project, "subtitle").color, p.text_muted))
            verify(Qt.colorEqual(part(project, "title").color, p.text))
            compare(part(project, "background").radius, p.radius_medium)
            compare(tile.radius, p.radius_small)
            compare(part(project, "delete_background").radius, p.radius_small)
            expect_pixel(tile, 3, 17, "#1C1C1C")
            verify(Qt.colorEqual(tile.border.color, "#14FFFFFF"))
            mouseMove(project, project.width - p.padding - 32, 26)
            mouseMove(project, project.width - p.padding - 32, 26)
            verify(Qt.colorEqual(part(project, "delete_background").color, "#33E81123"))
            verify(Qt.colorEqual(part(project, "delete_label").color, "#FFFF6B6B"))
            mouseMove(tc, 690, 470)
        }
    }
}
