import QtQuick
import Tarvine
import QtQuick.Layouts
import QtQuick.Window

// The root window. Its content area shows one face at a time (home screen,
// editor or maximized preview) with the root-level layers above it, and it
// owns the editor's panel sizes so that they outlive every face.
Window {
    id: root
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    title: "Tarvine"
    color: ThemeGlobal.palette.background

    // The stored panel sizes: written by the dividers and by the re-fit.
    property real library_width: 300
    property real inspector_width: 300
    property real assistant_width: 300
    property real timeline_height: 340

    readonly property real content_width: limits.content_width()
    // What the column gives the content row, known at once: the layout
    // itself only settles at the next polish, and a re-fit against a
    // not-yet-laid-out height would squeeze the timeline to its minimum.
    readonly property real content_height: limits.content_height()
    readonly property bool assistant_shown: PanelsGlobal.assistant_visible
    readonly property bool inspector_shown: limits.inspector_shown()
    readonly property real side_gaps: limits.side_gaps()
    readonly property real library_max_width: limits.library_max()
    readonly property real inspector_max_width: limits.inspector_max()
    readonly property real assistant_max_width: limits.assistant_max()
    readonly property real timeline_max_height: limits.timeline_max()

    readonly property int layout_key: 32 * ThemeGlobal.theme_index
                                      + (PanelsGlobal.library_visible ? 1 : 0)
                                      + (PanelsGlobal.inspector_visible ? 2 : 0)
                                      + (PanelsGlobal.assistant_visible ? 4 : 0)
                                      + (PanelsGlobal.timeline_visible ? 8 : 0)
                                      + (width < 1440 ? 16 : 0)

    // The limits computed from their inputs on every call. The re-fit runs
    // from change handlers, which may run before the bindings above have
    // caught up with the same change, so it never reads them.
    QtObject {
        id: limits

        function content_width() {
            return Math.max(0, root.width - 2 * ThemeGlobal.palette.spacing)
        }
        function content_height() {
            return Math.max(0, root.height - menu_bar_slot.height)
        }
        function inspector_shown() {
            return PanelsGlobal.inspector_visible && (root.width >= 1440 || !PanelsGlobal.assistant_visible)
        }
        function side_gaps() {
            return ThemeGlobal.palette.layout_length_5 * ((PanelsGlobal.library_visible ? 1 : 0)
                                                          + (inspector_shown() ? 1 : 0)
                                                          + (PanelsGlobal.assistant_visible ? 1 : 0))
        }
        // Each side maximum leaves the preview column 360 of the content
        // width, with the other panels counted at their stored widths.
        function side_max(others) {
            const p = ThemeGlobal.palette
            return Math.max(p.layout_length_3,
                            Math.min(p.layout_length_1, content_width() - 360 - side_gaps() - others))
        }
        function library_max() {
            return side_max((inspector_shown() ? root.inspector_width : 0)
                            + (PanelsGlobal.assistant_visible ? root.assistant_width : 0))
        }
        function inspector_max() {
            return side_max((PanelsGlobal.library_visible ? root.library_width : 0)
                            + (PanelsGlobal.assistant_visible ? root.assistant_width : 0))
        }
        function assistant_max() {
            return side_max((PanelsGlobal.library_visible ? root.library_width : 0)
                            + (inspector_shown() ? root.inspector_width : 0))
        }
        function timeline_max() {
            const p = ThemeGlobal.palette
            return Math.max(p.layout_length_4, Math.min(p.layout_length_2,
                            content_height() - p.header_height - p.spacing - p.layout_length_5 - 300))
        }
    }

    // Pulls every shown panel's stored size back inside its limits. Each
    // side maximum reads the other stored widths, hence the second pass.
    // It writes what the maxima read, so it runs from change handlers only:
    // from a binding it would loop.
    function clamp_panel_sizes() {
        const p = ThemeGlobal.palette
        const fit = (size, max) => Math.max(p.layout_length_3, Math.min(size, max))
        for (let pass = 0; pass < 2; ++pass) {
            if (PanelsGlobal.library_visible)
                library_width = fit(library_width, limits.library_max())
            if (limits.inspector_shown())
                inspector_width = fit(inspector_width, limits.inspector_max())
            if (PanelsGlobal.assistant_visible)
                assistant_width = fit(assistant_width, limits.assistant_max())
        }
        if (PanelsGlobal.timeline_visible)
            timeline_height = Math.max(p.layout_length_4, Math.min(timeline_height, limits.timeline_max()))
    }

    // Sizes given at construction are kept as given: the first re-fit comes
    // with the first change after the window stands.
    property bool constructed: false
    Component.onCompleted: constructed = true
    onWidthChanged: if (constructed) clamp_panel_sizes()
    onContent_heightChanged: if (constructed) clamp_panel_sizes()
    onLayout_keyChanged: if (constructed) clamp_panel_sizes()

    // A new project session (opened or created) enters the editor with
    // playback stopped and a clean selection, loop and playhead; the relink
    // dialog is wanted while media of the project are missing.
    function on_session_changed() {
        PanelsGlobal.launch_visible = false
        ActionsGlobal.pause()
        ActionsGlobal.clear_selection()
        ActionsGlobal.clear_loop_range()
        ActionsGlobal.seek_to_start()
        PanelsGlobal.relink_dialog_open = TimelineGlobal.missing_media_count > 0
    }
    Connections {
        target: TimelineGlobal
        function onSession_epochChanged() { root.on_session_changed() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The in-window menu bar, where the platform has no native one.
        Loader {
            id: menu_bar_slot
            objectName: "menu_bar_slot"
            active: false
            Layout.fillWidth: true
            Layout.preferredHeight: 0
        }

        Item {
            id: content
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true

            FocusScope {
                id: shortcut_scope
                objectName: "shortcut_scope"
                width: root.width
                height: root.content_height
                focus: true

                Loader {
                    objectName: "home_face"
                    width: root.width
                    height: root.content_height
                    active: PanelsGlobal.launch_visible
                    sourceComponent: HomeView { main_window: root }
                }
                Loader {
                    objectName: "maximized_face"
                    width: root.width
                    height: root.content_height
                    active: !PanelsGlobal.launch_visible && PanelsGlobal.preview_maximized
                    sourceComponent: EditorPreviewSlot { main_window: root }
                }
                Loader {
                    objectName: "editor_face"
                    width: root.width
                    height: root.content_height
                    active: !PanelsGlobal.launch_visible && !PanelsGlobal.preview_maximized
                    sourceComponent: EditorView { main_window: root }
                }
            }

            // The layers above the face, in drawing order. Each fills the
            // content area; their components come with the drag, drop and
            // dialog features.
            component Layer: Loader {
                width: root.width
                height: root.content_height
                active: false
            }
            Layer { objectName: "drag_ghost_a" }
            Layer { objectName: "drag_ghost_b" }
            Layer { objectName: "drop_import_overlay" }
            Layer { objectName: "export_dialog" }
            Layer { objectName: "canvas_dialog" }
            Layer { objectName: "settings_dialog" }
            Layer { objectName: "relink_dialog" }
            Layer { objectName: "remove_media_dialog" }
            Layer { objectName: "error_dialog" }
        }
    }
}
