import QtQuick
import QtTest
import Tarvine

// The projects page over the real handlers: deleting the only project
// removes its draft and brings the empty state.
TestCase {
    id: tc
    name: "DeleteFromThePage"
    when: windowShown
    visible: true
    width: 1028
    height: 760

    ProjectsPage { id: page; anchors.fill: parent }

    function test_delete_spot_removes_the_draft() {
        const dir = fixture.install_with_one_draft("Beach trip")
        verify(dir !== "")
        compare(TimelineGlobal.projects.count, 1)
        grabImage(tc)
        const list = findChild(page, "ProjectList").item
        const row = list.flickable.contentItem.children[0].children[0]
        compare(row.title, "Beach trip")
        mouseMove(row, 200, 26)
        mouseMove(row, row.width - 40, 26)
        mouseClick(row, row.width - 40, 26)
        verify(!fixture.exists(dir))
        compare(TimelineGlobal.projects.count, 0)
        const empty = findChild(page, "ProjectsEmpty").item
        verify(empty !== null)
        compare(findChild(empty, "title").text, "No projects yet")
    }
}
