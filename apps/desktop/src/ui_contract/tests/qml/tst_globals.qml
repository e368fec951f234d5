import QtQuick
import QtTest
import Tarvine

TestCase {
    id: tc
    name: "Globals"
    when: windowShown

    // Records the order in which the writers change properties.
    property var order: []
    Connections {
        target: TimelineGlobal
        function onProject_viewChanged() { tc.order.push("project_view") }
        function onMissing_media_countChanged() { tc.order.push("missing_media_count") }
        function onCan_undoChanged() { tc.order.push("can_undo") }
        function onCan_redoChanged() { tc.order.push("can_redo") }
        function onProjection_revisionChanged() { tc.order.push("projection_revision") }
        function onHas_unsaved_changesChanged() { tc.order.push("has_unsaved_changes") }
        function onHas_project_pathChanged() { tc.order.push("has_project_path") }
        function onProject_nameChanged() { tc.order.push("project_name") }
        function onProject_keyChanged() { tc.order.push("project_key") }
    }
    Connections {
        target: ExportGlobal
        function onExportingChanged() { tc.order.push("exporting") }
        function onFrames_doneChanged() { tc.order.push("frames_done") }
        function onFrames_totalChanged() { tc.order.push("frames_total") }
        function onExport_progressChanged() { tc.order.push("export_progress") }
        function onExport_doneChanged() { tc.order.push("export_done") }
        function onExport_failedChanged() { tc.order.push("export_failed") }
        function onExport_messageChanged() { tc.order.push("export_message") }
    }

    // Bindings as the screens write them.
    property real bound_zoom: ViewStateGlobal.zoom
    property int zoom_notifications: 0
    Connections {
        target: ViewStateGlobal
        function onZoomChanged() { tc.zoom_notifications += 1 }
    }
    property string timecode: { QueryGlobal.handlers_revision; return QueryGlobal.format_timecode(12, 30, 1, false) }

    function test_0_defaults_data() {
        return [
            { tag: "zoom", got: ViewStateGlobal.zoom, want: 3.0 },
            { tag: "playhead_frame", got: ViewStateGlobal.playhead_frame, want: 0 },
            { tag: "speed", got: ViewStateGlobal.speed_num * 10 + ViewStateGlobal.speed_den, want: 11 },
            { tag: "in_frame", got: ViewStateGlobal.in_frame, want: -1 },
            { tag: "out_frame", got: ViewStateGlobal.out_frame, want: -1 },
            { tag: "row_size", got: ViewStateGlobal.row_size, want: 1 },
            { tag: "linkage_enabled", got: ViewStateGlobal.linkage_enabled, want: true },
            { tag: "hover_tick", got: TimelineScrollGlobal.hover_tick, want: -1 },
            { tag: "theme_index", got: ThemeGlobal.theme_index, want: 2 },
            { tag: "ai_source", got: SettingsDialogGlobal.ai_source, want: "local" },
            { tag: "api_protocol", got: SettingsDialogGlobal.api_protocol, want: "chat_completions" },
            { tag: "reasoning_summary", got: SettingsDialogGlobal.reasoning_summary, want: "auto" },
            { tag: "template_category", got: TemplatesGlobal.template_category, want: "all" },
            { tag: "templates_state", got: TemplatesGlobal.templates_state, want: "idle" },
            { tag: "stock_kind", got: StockGlobal.stock_kind, want: "video" },
            { tag: "ai_media_kind", got: AiMediaGlobal.ai_media_kind, want: "image" },
            { tag: "ai_configured", got: AssistantGlobal.ai_configured, want: true },
            { tag: "preview_scale", got: PreviewGlobal.preview_scale, want: -1 },
            { tag: "mirror", got: PreviewGlobal.mirror, want: true },
            { tag: "drop_x", got: PanelsGlobal.drop_x, want: -1 },
            { tag: "drop_y", got: PanelsGlobal.drop_y, want: -1 },
            { tag: "launch_visible", got: PanelsGlobal.launch_visible, want: true },
            { tag: "preview_maximized", got: PanelsGlobal.preview_maximized, want: false },
            { tag: "transcript_items", got: AssistantGlobal.transcript_items.count, want: 0 },
            { tag: "tab", got: LibraryTabsState.tab, want: "media" },
            { tag: "sub tabs", got: [LibraryTabsState.media_sub_tab, LibraryTabsState.audio_sub_tab,
                                     LibraryTabsState.elements_sub_tab, LibraryTabsState.text_sub_tab].join(),
              want: "local,local,shapes,titles" },
        ]
    }
    function test_0_defaults(row) {
        compare(row.got, row.want)
    }

    function test_1_callbacks_without_handler_answer_defaults() {
        compare(TrackQueryGlobal.list_contains(["a"], "a"), false)
        compare(PlaybackGlobal.playback_clock_frame(1, 2, 3, 4, 5, 6, 7), 0)
        compare(QueryGlobal.format_timecode(1, 30, 1, false), "")
        const s = TrackQueryGlobal.select_clip(TimelineGlobal.project_view, "1", "2", true)
        compare(s.clip_id, "")
        compare(s.clip_ids.length, 0)
        compare(timecode, "")
        TimelineGlobal.undo()
        compare(probe.calls.length, 0)
    }

    function test_2_cpp_write_reaches_binding_and_equal_write_is_silent() {
        probe.set_zoom(7.5)
        compare(bound_zoom, 7.5)
        compare(zoom_notifications, 1)
        probe.set_zoom(7.5)
        compare(zoom_notifications, 1)
        ViewStateGlobal.zoom = 3.0
    }

    function test_3_installed_handlers_take_over_and_bindings_follow() {
        probe.install_recording_handlers()
        compare(timecode, "tc 12 @30/1")
        compare(TrackQueryGlobal.list_contains(["a"], "a"), true)
        TimelineGlobal.undo()
        TemplatesGlobal.use_template(4)
        compare(probe.calls, ["undo", "use_template 4"])
    }

    function test_4_projection_write_order() {
        order = []
        const before = TimelineGlobal.projection_revision
        probe.publish_projection(30, 1)
        compare(order, ["project_view", "missing_media_count", "can_undo", "projection_revision",
                        "has_unsaved_changes", "has_project_path", "project_name", "project_key"])
        compare(TimelineGlobal.projection_revision, before + 1)
        compare(TimelineGlobal.project_view.name, "Trip")
        compare(TimelineGlobal.project_name, "trip")
    }

    function test_5_projection_revision_saturates() {
        probe.set_projection_revision(2147483647)
        probe.publish_projection(30, 1)
        compare(TimelineGlobal.projection_revision, 2147483647)
    }

    function test_6_export_progress_data() {
        return [
            { tag: "no total", done: 0, total: 0, progress: 0 },
            { tag: "half", done: 50, total: 100, progress: 0.5 },
            { tag: "beyond total", done: 150, total: 100, progress: 1 },
        ]
    }
    function test_6_export_progress(row) {
        probe.export_report(false, 0, 1, false, false, "")
        order = []
        probe.export_report(true, row.done, row.total, true, true, "Exporting " + row.tag)
        compare(ExportGlobal.export_progress, row.progress)
        const want = ["exporting", "frames_done", "frames_total", "export_progress", "export_done",
                      "export_failed", "export_message"]
        compare(order.filter(n => want.indexOf(n) >= 0), want.filter(n => order.indexOf(n) >= 0))
        compare(order[0], "exporting")
        compare(order[order.length - 1], "export_message")
    }

    function test_7_set_selection_with_empty_record_clears_all_three() {
        ViewStateGlobal.set_selection(UiRecords.selection_state("3", "1", ["3", "4"]))
        compare(ViewStateGlobal.selected_clip_ids, ["3", "4"])
        compare(ViewStateGlobal.selected_track_id, "1")
        compare(ViewStateGlobal.selected_clip_id, "3")
        ViewStateGlobal.set_selection(UiRecords.selection_state("", "", []))
        compare(ViewStateGlobal.selected_clip_ids, [])
        compare(ViewStateGlobal.selected_track_id, "")
        compare(ViewStateGlobal.selected_clip_id, "")
    }

    function test_8_content_width() {
        probe.install_recording_handlers()
        probe.publish_projection(30, 1)
        compare(QueryGlobal.content_width(TimelineGlobal.project_view, 2.0), 900)
    }

    function test_9_templates_loading_empties_rows() {
        probe.templates_result(3, "results")
        compare(TemplatesGlobal.template_items.count, 3)
        probe.templates_state("error", "offline")
        compare(TemplatesGlobal.template_items.count, 3)
        probe.templates_state("loading", "")
        compare(TemplatesGlobal.template_items.count, 0)
        compare(TemplatesGlobal.templates_state, "loading")
    }

    function test_9_template_row_state_in_place() {
        probe.templates_result(2, "results")
        verify(probe.set_template_state(1, "downloading"))
        compare(TemplatesGlobal.template_items.get(1).state, "downloading")
        compare(TemplatesGlobal.template_items.get(0).state, "")
        verify(!probe.set_template_state(2, "failed"))
    }

    function test_9_stock_searching_clears() {
        probe.stock_result(4, true)
        StockGlobal.stock_busy = true
        compare(StockGlobal.stock_items.count, 4)
        probe.stock_state("searching", "")
        compare(StockGlobal.stock_items.count, 0)
        compare(StockGlobal.stock_has_more, false)
        compare(StockGlobal.stock_busy, false)
        compare(StockGlobal.stock_state, "searching")
    }

    function test_9_cache_refresh_failure_keeps_rows() {
        probe.cache_refresh(2, "Cache usage refreshed.")
        SettingsDialogGlobal.cache_busy = true
        SettingsDialogGlobal.cache_busy_key = "proxies"
        probe.cache_refresh_failed("Cache usage could not be refreshed: denied")
        compare(SettingsDialogGlobal.cache_items.count, 2)
        compare(SettingsDialogGlobal.cache_status, "")
        compare(SettingsDialogGlobal.cache_error, "Cache usage could not be refreshed: denied")
        compare(SettingsDialogGlobal.cache_busy, false)
        compare(SettingsDialogGlobal.cache_busy_key, "")
    }
}
