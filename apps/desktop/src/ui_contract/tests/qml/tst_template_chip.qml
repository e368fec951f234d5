import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "TemplateCategoryChip"
    when: windowShown
    visible: true
    width: 400
    height: 80

    Rectangle { anchors.fill: parent; color: "black" }

    Row {
        x: 10
        y: 10
        spacing: 8
        TemplateCategoryChip { id: all; label: "All"; key: "all" }
        TemplateCategoryChip { id: travel; label: "Travel"; key: "travel" }
        TemplateCategoryChip { id: business; label: "Business"; key: "business" }
    }

    function initTestCase() {
        probe.install_recording_handlers()
    }
    function init() {
        mouseMove(tc, 390, 70)
        TemplatesGlobal.template_category = "all"
    }

    function load_calls() { return probe.calls.filter(c => c.startsWith("load_templates")) }
    function fill_of(chip) {
        const at = chip.mapToItem(tc, chip.width / 2, 3)
        return grabImage(tc).pixel(at.x, at.y)
    }
    // White at `alpha` over black, within one step of rounding.
    function is_white_at(got, alpha) {
        const v = alpha / 255
        return Math.abs(got.r - v) * 255 <= 1.01 && Math.abs(got.g - v) * 255 <= 1.01 && Math.abs(got.b - v) * 255 <= 1.01
    }
    function selection() { return [all.selected, travel.selected, business.selected] }

    function test_click_selects_and_requests_the_category() {
        const p = ThemeGlobal.palette
        compare(selection(), [true, false, false])
        verify(Qt.colorEqual(findChild(all, "label").color, p.text))
        verify(Qt.colorEqual(findChild(travel, "label").color, p.text_secondary))
        const before = load_calls().length

        mouseClick(travel, travel.width / 2, 13)
        compare(TemplatesGlobal.template_category, "travel")
        compare(selection(), [false, true, false])
        verify(Qt.colorEqual(findChild(travel, "label").color, p.text))
        verify(Qt.colorEqual(findChild(all, "label").color, p.text_secondary))
        compare(load_calls().slice(before), ["load_templates travel"])
        verify(probe.grab_window(tc.Window.window, "template-chips"))

        // The selected chip asks again.
        mouseClick(travel, travel.width / 2, 13)
        compare(TemplatesGlobal.template_category, "travel")
        compare(load_calls().slice(before), ["load_templates travel", "load_templates travel"])
    }

    function test_unknown_category_selects_nothing() {
        TemplatesGlobal.template_category = "Travel"
        compare(selection(), [false, false, false])
    }

    function test_fills_data() {
        return [
            { tag: "plain", category: "all", chip: "travel", hover: false, alpha: 0x08 },
            { tag: "hovered", category: "all", chip: "travel", hover: true, alpha: 0x0F },
            { tag: "selected", category: "travel", chip: "travel", hover: false, alpha: 0x1E },
            { tag: "selected and hovered", category: "travel", chip: "travel", hover: true, alpha: 0x1E },
        ]
    }
    function test_fills(row) {
        TemplatesGlobal.template_category = row.category
        const chip = { travel: travel }[row.chip]
        if (row.hover) mouseMove(chip, chip.width / 2, 13)
        compare(chip.hovered, row.hover)
        verify(is_white_at(fill_of(chip), row.alpha), String(fill_of(chip)))
        mouseMove(tc, 390, 70)
        verify(is_white_at(fill_of(chip), row.category === row.chip ? 0x1E : 0x08), String(fill_of(chip)))
    }

    function test_width_follows_label_and_padding() {
        for (const chip of [all, travel, business]) {
            const label = findChild(chip, "label")
            compare(chip.width, label.implicitWidth + 2 * ThemeGlobal.palette.padding)
            compare(chip.height, 26)
            compare([label.x, label.width, label.height], [0, chip.width, 26])
        }
        verify(business.width > all.width)
    }
}
