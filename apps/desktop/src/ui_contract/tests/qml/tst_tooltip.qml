import QtQuick
import QtQuick.Templates as T
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "Tooltip"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Rectangle { anchors.fill: parent; color: "#808080" }

    Tooltip { id: label; x: 20; y: 20; text: "Label with a tip"; tooltip: "Hello" }
    Tooltip { id: plain; x: 20; y: 100; text: "Plain label" }
    Tooltip { id: markup; x: 20; y: 150; text: "Markup"; tooltip: "<b>x</b>" }
    Tooltip { id: lines; x: 20; y: 200; text: "Lines"; tooltip: "one\ntwo" }

    // What the bubble's text is measured against.
    Text { id: one_line; visible: false; text: "Hello"; textFormat: Text.PlainText }
    Text { id: two_lines; visible: false; text: "one\ntwo"; textFormat: Text.PlainText }
    Text { id: eight_chars; visible: false; text: "<b>x</b>"; textFormat: Text.PlainText }

    // A drag source for the drop area of the labels.
    Rectangle {
        id: dragger
        x: 300; y: 250; width: 10; height: 10
        Drag.active: false
        Drag.hotSpot.x: 5
        Drag.hotSpot.y: 5
    }

    function area(l) { return l._area }
    function open_popups() {
        const overlay = T.Overlay.overlay
        let n = 0
        for (let i = 0; i < overlay.children.length; ++i) if (overlay.children[i].visible) n += 1
        return n
    }
    function rest_on(l) {
        mouseMove(l, 10, 5)
        tryVerify(() => area(l).popup !== null, 1000)
    }

    function cleanup() {
        mouseMove(tc, 390, 290)
        dragger.Drag.active = false
        dragger.x = 300
        dragger.y = 250
        label.tooltip = "Hello"
        probe.set_dark_scheme(false)
        wait(0)
    }

    function test_empty_tooltip_never_opens() {
        mouseMove(plain, 10, 5)
        wait(700)
        compare(area(plain), null)
        compare(open_popups(), 0)
    }

    function test_opens_after_resting_half_a_second_below_the_pointer() {
        mouseMove(label, 10, 5)
        wait(400)
        compare(area(label).popup, null)
        wait(200)
        const popup = area(label).popup
        verify(popup !== null)
        const top = popup.contentItem.mapToItem(tc, 0, 0)
        compare(top.y, label.y + 5 + 8)
        compare(top.x, label.x + 10)
        compare(popup.contentItem.text, "Hello")
        compare(open_popups(), 1)
    }

    function test_moving_keeps_postponing() {
        mouseMove(label, 10, 5)
        wait(300)
        mouseMove(label, 12, 5)
        wait(300)
        compare(area(label).popup, null, "600 ms after entering, 300 after the last move")
        wait(300)
        verify(area(label).popup !== null)
    }

    function test_leaving_before_the_delay_opens_nothing() {
        mouseMove(label, 10, 5)
        wait(200)
        mouseMove(tc, 390, 290)
        wait(500)
        compare(area(label).popup, null)
        compare(open_popups(), 0)
    }

    function test_leaving_closes_at_once_and_clicks_do_not() {
        rest_on(label)
        mouseClick(label, 10, 5)
        mouseClick(label, 10, 5, Qt.RightButton)
        verify(area(label).popup !== null)
        compare(area(label).popup.closePolicy, T.Popup.NoAutoClose)
        mouseMove(tc, 390, 290)
        compare(area(label).popup, null)
        compare(open_popups(), 0)
    }

    function test_a_drag_entering_closes_and_cancels() {
        rest_on(label)
        dragger.Drag.active = true
        wait(10)
        dragger.x = label.x + 10
        dragger.y = label.y
        wait(10)
        compare(area(label).popup, null, "an open bubble closes")
        compare(open_popups(), 0)

        dragger.Drag.active = false
        dragger.x = 300
        mouseMove(tc, 390, 290)
        mouseMove(label, 10, 5)
        wait(200)
        dragger.Drag.active = true
        wait(10)
        dragger.x = label.x + 10
        dragger.y = label.y
        wait(500)
        compare(area(label).popup, null, "a pending one never opens")
    }

    function test_showing_again_closes_the_earlier_bubble() {
        rest_on(label)
        const shown = area(label)
        shown.show()
        shown.show()
        compare(open_popups(), 1)
    }

    function test_bubble_size_follows_its_text() {
        rest_on(label)
        const bubble = area(label).popup.contentItem
        compare(bubble.width, one_line.implicitWidth + 18)
        compare(bubble.height, one_line.implicitHeight + 12)
        mouseMove(tc, 390, 290)
        rest_on(lines)
        const two = area(lines).popup.contentItem
        compare(two.height, two_lines.implicitHeight + 12)
        verify(two_lines.implicitHeight > one_line.implicitHeight)
    }

    function test_markup_is_shown_as_typed() {
        rest_on(markup)
        const bubble = area(markup).popup.contentItem
        compare(bubble.text, "<b>x</b>")
        compare(bubble.width, eight_chars.implicitWidth + 18)
    }

    function test_colours_by_scheme_data() {
        return [
            { tag: "light", dark: false, fill: "#f0f0f0", text: "#e6000000" },
            { tag: "dark", dark: true, fill: "#2c2c2c", text: "#ffffff" },
        ]
    }
    function test_colours_by_scheme(row) {
        probe.set_dark_scheme(row.dark)
        compare(StylePalette.dark, row.dark)
        rest_on(label)
        const bubble = area(label).popup.contentItem
        // Popups are drawn above the scene: read them from the window's grab.
        const image = grabImage(tc)
        const at = bubble.mapToItem(tc, bubble.width - 4, bubble.height / 2)
        verify(Qt.colorEqual(image.pixel(at.x, at.y), row.fill), "fill " + image.pixel(at.x, at.y))
        verify(Qt.colorEqual(bubble.children[0].color, row.text))
    }

    function test_emptying_the_tooltip_closes_the_bubble() {
        rest_on(label)
        label.tooltip = ""
        compare(area(label), null)
        compare(open_popups(), 0)
    }

    Tooltip { id: titled; x: 200; y: 20; text: "Title"; type_style: ThemeGlobal.palette.text_title }
    Tooltip { id: code; x: 200; y: 60; text: "0:07"; mono: true }

    function test_label_font_from_type_style() {
        compare(label.font.pixelSize, 13)
        compare(label.font.weight, 400)
        compare(titled.font.pixelSize, 15)
        compare(titled.font.weight, 600)
        compare(code.font.family, "monospace")
        verify(Qt.colorEqual(label.color, ThemeGlobal.palette.text))
        ThemeGlobal.theme_index = 0
        verify(Qt.colorEqual(label.color, "#ffffff"), "the default colour follows the theme")
        ThemeGlobal.theme_index = 2
    }
}
