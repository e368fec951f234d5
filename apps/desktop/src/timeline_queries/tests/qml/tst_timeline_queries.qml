import QtQuick
import QtTest
import Tarvine

TestCase {
    name: "TimelineQueries"

    function test_resolve_move() {
        const view = fixture.timeline_view()
        // "v" dragged by 68 frames: its end snaps to the start of "w".
        const plan = SnapGlobal.resolve_move(view, "V", "v", 68, 0, 1000, 5, false)
        compare(plan.start, 80)
        compare(plan.track_id, "V")
        compare(plan.snapped, true)
        compare(plan.snap_line, 100)
        compare(plan.new_track, false)
        compare(SnapGlobal.resolve_move(view, "V", "nope", 55, 0, 1000, 5, false), undefined)
    }

    function test_group_move_lists() {
        const view = fixture.timeline_view()
        const plan = SnapGlobal.resolve_group_move(view, ["v", "w"], "V", "v", 5, 0, 1000, 0)
        compare(plan.valid, true)
        compare(plan.placements.length, 2)
        compare(plan.placements[1].clip_id, "w")
        compare(plan.placements[1].start, 105)
        compare(plan.ghosts[0].colour, Qt.rgba(10 / 255, 20 / 255, 30 / 255, 1))
    }

    function test_ruler_ticks() {
        const ticks = RulerGlobal.ruler_ticks(10, 0, 300, 30, 1)
        const labels = []
        for (let i = 0; i < ticks.length; ++i) {
            if (ticks[i].major)
                labels.push(ticks[i].label)
        }
        compare(labels, ["00:00", "10f", "20f", "00:01"])
        compare(ticks[1].x, 20)
        compare(RulerGlobal.ruler_ticks(0, 0, 300, 30, 1).length, 0)
    }

    function test_selection() {
        const view = fixture.timeline_view()
        const s = TrackQueryGlobal.toggle_select(view, ["a"], "V", "v", true)
        compare(s.clip_id, "v")
        compare(s.clip_ids, ["a", "v"])
        compare(TrackQueryGlobal.can_unlink(view, []), false)
    }
}
