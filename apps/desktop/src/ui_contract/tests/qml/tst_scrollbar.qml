import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "ScrollBar"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Rectangle { anchors.fill: parent; color: "#808080" }

    // A real scroll area: 1000 px of content in a 200 px viewport, both ways.
    Flickable {
        id: flick
        width: 200
        height: 200
        contentWidth: 1000
        contentHeight: 1000
        clip: true
        Rectangle { width: 1000; height: 1000; color: "#404040" }
    }
    ScrollBar {
        id: vbar
        x: flick.width - ThemeGlobal.palette.scrollbar_thickness
        width: ThemeGlobal.palette.scrollbar_thickness
        height: flick.height
        content_length: flick.contentHeight
        viewport_length: flick.height
        onOffsetChanged: flick.contentY = -offset
    }
    Binding { target: vbar; property: "offset"; value: -flick.contentY }
    ScrollBar {
        id: hbar
        horizontal: true
        y: flick.height - ThemeGlobal.palette.scrollbar_thickness
        width: flick.width
        height: ThemeGlobal.palette.scrollbar_thickness
        content_length: flick.contentWidth
        viewport_length: flick.width
        onOffsetChanged: flick.contentX = -offset
    }
    Binding { target: hbar; property: "offset"; value: -flick.contentX }

    // Content that fits, and a track shorter than the shortest thumb.
    ScrollBar { id: fits; x: 300; width: 10; height: 200; content_length: 100; viewport_length: 200 }
    ScrollBar { id: tiny; x: 320; width: 10; height: 12; content_length: 100000; viewport_length: 200 }
    ScrollBar { id: huge; x: 340; width: 10; height: 200; content_length: 100000; viewport_length: 200 }

    function thumb(bar) { return bar.children[0].children[0] }

    function init() {
        flick.contentX = 0
        flick.contentY = 0
        vbar.enabled = true
        ThemeGlobal.theme_index = 2
        mouseMove(tc, 390, 290)
        wait(200)
    }

    function test_content_that_fits() {
        compare(fits.thumb_length, 200)
        compare(thumb(fits).height, 200)
        mousePress(fits, 5, 150)
        mouseMove(fits, 5, 20)
        mouseRelease(fits, 5, 20)
        compare(fits.offset, 0)
    }

    function test_thumb_length_limits() {
        compare(vbar.thumb_length, 40)
        compare(huge.thumb_length, 24, "never shorter than 24")
        compare(tiny.thumb_length, 12, "unless the track is")
    }

    function test_press_on_the_track_centres_the_thumb_under_the_pointer() {
        mousePress(vbar, 5, 150)
        mouseRelease(vbar, 5, 150)
        compare(flick.contentY, 650)
        compare(vbar.thumb_position + vbar.thumb_length / 2, 150)
        mousePress(vbar, 5, 188)
        mouseRelease(vbar, 5, 188)
        compare(vbar.offset, -800, "near the end only as far as the end")
        compare(flick.contentY, 800)
    }

    function test_press_on_the_thumb_then_drag() {
        mousePress(vbar, 5, 20)
        compare(flick.contentY, 0, "a press on the thumb moves nothing")
        mouseMove(vbar, 5, 60)
        compare(vbar.thumb_position, 40, "the thumb moves exactly with the pointer")
        compare(flick.contentY, 200)
        mouseMove(vbar, 5, 400)
        compare(vbar.offset, -800)
        mouseMove(vbar, 5, -300)
        compare(vbar.offset, 0)
        mouseRelease(vbar, 5, -300)
    }

    function test_disabled_bar_follows_but_ignores_the_pointer() {
        vbar.enabled = false
        flick.contentY = 400
        compare(vbar.thumb_position, 80)
        mousePress(vbar, 5, 190)
        mouseRelease(vbar, 5, 190)
        compare(flick.contentY, 400)
        compare(vbar.hovered, false)
    }

    function test_horizontal_bar_works_along_x() {
        mousePress(hbar, 150, 5)
        mouseRelease(hbar, 150, 5)
        compare(flick.contentX, 650)
        compare(flick.contentY, 0)
        mousePress(hbar, thumb(hbar).x + 5, 5)
        mouseMove(hbar, thumb(hbar).x + 25, 5)
        mouseRelease(hbar, thumb(hbar).x + 25, 5)
        compare(flick.contentX, 750)
        mouseMove(tc, 390, 290)
        wait(200)
        compare(thumb(hbar).height, 6)
    }

    function test_thumb_thickens_when_hovered() {
        compare(thumb(vbar).width, 6)
        mouseMove(vbar, 5, 150)
        verify(vbar.hovered)
        wait(200)
        compare(thumb(vbar).width, 8)
        compare(thumb(vbar).x, 1)
        mouseMove(tc, 390, 290)
        wait(200)
        compare(thumb(vbar).width, 6)
    }

    function test_pressed_colour_of_the_default_theme() {
        ThemeGlobal.theme_index = 0
        mousePress(vbar, 5, 20)
        wait(200)
        verify(Qt.colorEqual(thumb(vbar).color, "#9a9a9a"), String(thumb(vbar).color))
        mouseRelease(vbar, 5, 20)
        mouseMove(tc, 390, 290)
        wait(200)
        verify(Qt.colorEqual(thumb(vbar).color, "#e6636363"), String(thumb(vbar).color))
    }
}
