import QtQuick
import QtTest
import Tarvine

TestCase {
    name: "PreviewQueries"

    // The 1920 x 1080 canvas fitted into 960 x 540: clip "v" (full canvas,
    // centred) has its anchor on screen at (480, 270).
    function test_rotate_gesture() {
        const view = fixture.timeline_view()
        const p = TimelineLayoutGlobal.rotate_gesture(view, "v", 15, 580, 270, 480 + 100 * Math.cos(93 * Math.PI / 180),
                                                      270 + 100 * Math.sin(93 * Math.PI / 180), 960, 540, 1, 0, 0, 5)
        compare(p.valid, true)
        compare(p.rotation, 90)
        compare(p.changed, true)
        const audio = TimelineLayoutGlobal.rotate_gesture(view, "a", 15, 580, 270, 480, 370, 960, 540, 1, 0, 0, 5)
        compare(audio.valid, false)
    }

    function test_live_preview_round_trip() {
        const view = fixture.timeline_view()
        const live = TimelineLayoutGlobal.scale_gesture(view, "v", 15, 580, 270, 680, 270, 960, 540, 1, 0, 0)
        compare(live.scale_x, 2)
        const sprite = TimelineLayoutGlobal.gesture_sprite(view, "v", 15, 960, 540, 1, 0, 0, live)
        compare(sprite.scale, 2)
        compare(sprite.width, 1920)
        const still = TimelineLayoutGlobal.gesture_sprite(view, "v", 15, 960, 540, 1, 0, 0, undefined)
        compare(still.scale, 1)
        const overlay = TimelineLayoutGlobal.clip_overlay(view, "v", 15, 960, 540, 1, 0, 0, live)
        compare(overlay.top_left.x, -480)
        compare(overlay.anchor.x, 480)
    }

    function test_extent_and_hit() {
        const view = fixture.timeline_view()
        const e = QueryGlobal.timeline_extent(view)
        compare(e.extent, 110)
        compare(e.rate_num, 30)
        compare(TimelineLayoutGlobal.hit_test_clip(view, 15, 100, 100, 960, 540, 1, 0, 0).clip_id, "v")
        compare(TimelineLayoutGlobal.hit_test_clip(view, 50, 100, 100, 960, 540, 1, 0, 0).clip_id, "")
    }
}
