import QtQuick
import QtTest
import Tarvine

TestCase {
    name: "OverrideHandlers"

    function test_clear_styles_override_reaches_the_worker() {
        LibraryGlobal.clear_styles_override(12)
        compare(fixture.styles_clear_frames(), [12])
    }
}
