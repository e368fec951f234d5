import QtQuick
import Tarvine

// The editor face: the header band, then a row of library, preview,
// inspector and assistant cells with the timeline below it. Cells take their
// sizes from the derived properties, which show the root's stored sizes
// clamped to their maxima; nothing here writes a stored size.
Item {
    id: view

    required property Window main_window

    readonly property var theme: ThemeGlobal.palette
    readonly property real divider: theme.layout_length_5
    readonly property real margin: theme.spacing

    readonly property real library_slot_width: PanelsGlobal.library_visible
        ? Math.min(main_window.library_width, main_window.library_max_width) : 0
    readonly property real library_divider_width: PanelsGlobal.library_visible ? divider : 0
    readonly property real inspector_divider_width: main_window.inspector_shown ? divider : 0
    readonly property real inspector_slot_width: main_window.inspector_shown
        ? Math.min(main_window.inspector_width, main_window.inspector_max_width) : 0
    readonly property real assistant_divider_width: main_window.assistant_shown ? divider : 0
    readonly property real assistant_slot_width: main_window.assistant_shown
        ? Math.min(main_window.assistant_width, main_window.assistant_max_width) : 0
    readonly property real timeline_divider_height: PanelsGlobal.timeline_visible ? divider : 0
    readonly property real timeline_divider_width: main_window.width - 2 * margin
    readonly property real timeline_slot_height: PanelsGlobal.timeline_visible
        ? Math.min(main_window.timeline_height, main_window.timeline_max_height) : 0
    readonly property real timeline_slot_width: main_window.width - 2 * margin
    readonly property real panel_row_width: main_window.width - 2 * margin
    readonly property real upper_row_height: Math.max(0, main_window.content_height - theme.header_height
                                                      - margin - timeline_divider_height - timeline_slot_height)

    readonly property real fixed_widths: library_slot_width + library_divider_width + inspector_divider_width
                                         + inspector_slot_width + assistant_divider_width + assistant_slot_width
    readonly property real preview_x: library_slot_width + library_divider_width
    readonly property real preview_width: Math.max(0, main_window.width - 2 * margin - fixed_widths)

    // What the editor asks of the window; the window does not size itself
    // from it.
    implicitWidth: Math.max(header.implicitWidth, fixed_widths + preview.implicitWidth + 2 * margin)
    implicitHeight: theme.header_height + preview.implicitHeight + timeline_divider_height
                    + timeline_slot_height + margin

    // Until the panels' own components land, a cell holds a plain surface.
    component PanelStandIn: Rectangle {
        color: view.theme.card
        radius: view.theme.radius_panel
    }
    // A conditional child of a cell: built while `active`, filling the cell.
    component Slot: Loader {
        anchors.fill: parent
    }

    // Header band (stand-in until the header lands).
    Rectangle {
        id: header
        objectName: "editor_header"
        width: view.main_window.width
        height: view.theme.header_height
        color: view.theme.toolbar_surface
    }

    Item {
        id: body
        objectName: "editor_body"
        y: view.theme.header_height
        width: view.main_window.width
        height: Math.max(0, view.main_window.content_height - view.theme.header_height)

        Item {
            id: panel_row
            objectName: "panel_row"
            x: view.margin
            width: view.panel_row_width
            height: view.upper_row_height

            Item {
                objectName: "library_cell"
                width: view.library_slot_width
                height: view.upper_row_height
                Slot {
                    objectName: "library_panel"
                    active: PanelsGlobal.library_visible
                    sourceComponent: PanelStandIn {}
                }
            }
            Item {
                objectName: "library_divider_cell"
                x: view.library_slot_width
                width: view.library_divider_width
                height: view.upper_row_height
                Slot {
                    objectName: "panel_divider_a"
                    active: PanelsGlobal.library_visible
                    sourceComponent: PanelDividerA { main_window: view.main_window }
                }
            }
            // Preview panel (stand-in until the preview lands).
            Rectangle {
                id: preview
                objectName: "preview_panel"
                x: view.preview_x
                width: view.preview_width
                height: view.upper_row_height
                color: view.theme.media_background
                border.width: 1
                border.color: view.theme.plan_border
            }
            Item {
                objectName: "inspector_divider_cell"
                x: view.preview_x + view.preview_width
                width: view.inspector_divider_width
                height: view.upper_row_height
                Slot {
                    objectName: "panel_divider_b"
                    active: view.main_window.inspector_shown
                    sourceComponent: PanelDividerB { main_window: view.main_window }
                }
            }
            Item {
                objectName: "inspector_cell"
                x: view.preview_x + view.preview_width + view.inspector_divider_width
                width: view.inspector_slot_width
                height: view.upper_row_height
                Slot {
                    objectName: "inspector_panel"
                    active: view.main_window.inspector_shown
                    sourceComponent: PanelStandIn {}
                }
            }
            Item {
                objectName: "assistant_divider_cell"
                x: view.preview_x + view.preview_width + view.inspector_divider_width + view.inspector_slot_width
                width: view.assistant_divider_width
                height: view.upper_row_height
                Slot {
                    objectName: "panel_divider_c"
                    active: view.main_window.assistant_shown
                    sourceComponent: PanelDividerC { main_window: view.main_window }
                }
            }
            Item {
                objectName: "assistant_cell"
                x: view.preview_x + view.preview_width + view.inspector_divider_width + view.inspector_slot_width
                   + view.assistant_divider_width
                width: view.assistant_slot_width
                height: view.upper_row_height
                Slot {
                    objectName: "assistant_panel"
                    active: view.main_window.assistant_shown
                    sourceComponent: PanelStandIn {}
                }
            }
        }

        Item {
            objectName: "timeline_divider_cell"
            x: view.margin
            y: view.upper_row_height
            width: view.timeline_divider_width
            height: view.timeline_divider_height
            Slot {
                objectName: "panel_divider_d"
                active: PanelsGlobal.timeline_visible
                sourceComponent: PanelDividerD { main_window: view.main_window }
            }
        }
        Item {
            objectName: "timeline_cell"
            x: view.margin
            y: view.upper_row_height + view.timeline_divider_height
            width: view.timeline_slot_width
            height: view.timeline_slot_height
            Slot {
                objectName: "timeline_panel"
                active: PanelsGlobal.timeline_visible
                sourceComponent: PanelStandIn {}
            }
        }
    }
}
