import QtQuick
import QtQuick.Layouts
import Tarvine

// The home screen's first page: the heading, the two start cards and the
// saved projects (or the empty state while there are none).
Item {
    id: page

    readonly property int project_count: TimelineGlobal.projects.count
    readonly property real margin: ThemeGlobal.palette.spacing_extra_large

    ColumnLayout {
        id: column
        x: page.margin
        y: ThemeGlobal.palette.padding_large
        width: page.width - 2 * page.margin
        height: page.height - ThemeGlobal.palette.padding_large - ThemeGlobal.palette.padding_extra_large
        spacing: ThemeGlobal.palette.padding_extra_large

        ColumnLayout {
            objectName: "heading"
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.maximumWidth: column.width
            spacing: ThemeGlobal.palette.spacing_small

            // Both lines are cut at the page's edge, never wrapped or elided.
            Tooltip {
                objectName: "title"
                text: "Start a project"
                type_style: UiRecords.type_style(22, 600, false)
                clip: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
            Tooltip {
                objectName: "subtitle"
                text: "Create a new edit, or pick up where you left off."
                text_color: ThemeGlobal.palette.text_secondary
                clip: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
        }

        RowLayout {
            objectName: "start_cards"
            Layout.fillWidth: true
            Layout.minimumHeight: 156
            Layout.maximumHeight: 156
            Layout.preferredHeight: 156
            spacing: ThemeGlobal.palette.padding

            StartProjectCard {
                objectName: "new_project_card"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumWidth: 700
                primary: true
                title: "New project"
                description: "Start with a blank timeline."
                onClicked: TimelineGlobal.new_project()
            }
            StartProjectCard {
                objectName: "open_file_card"
                Layout.fillHeight: true
                Layout.minimumWidth: 320
                Layout.maximumWidth: 320
                Layout.preferredWidth: 320
                title: "Open file…"
                description: "Import a .tarvine into your projects."
                onClicked: TimelineGlobal.open_project_file()
            }
            // Takes exactly what the first card cannot, so the cards keep to
            // the left.
            Item {
                visible: column.width > 700 + 320 + ThemeGlobal.palette.padding
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                Layout.maximumWidth: Math.max(0, column.width - 700 - 320 - 2 * ThemeGlobal.palette.padding)
            }
        }

        ColumnLayout {
            objectName: "projects_section"
            Layout.fillWidth: true
            Layout.maximumWidth: column.width
            Layout.fillHeight: true
            spacing: ThemeGlobal.palette.spacing

            RowLayout {
                objectName: "projects_header"
                Layout.fillWidth: true
                Layout.fillHeight: false
                spacing: ThemeGlobal.palette.spacing

                Tooltip {
                    objectName: "projects_title"
                    text: "Your projects"
                    type_style: ThemeGlobal.palette.text_heading
                    verticalAlignment: Text.AlignVCenter
                    Layout.fillHeight: true
                }
                Loader {
                    objectName: "ProjectsCountBadge"
                    active: page.project_count > 0
                    visible: active
                    Layout.fillHeight: true
                    Layout.minimumWidth: implicitWidth
                    Layout.maximumWidth: implicitWidth
                    sourceComponent: ProjectsCountBadge {}
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: 0
                }
            }

            Loader {
                objectName: "ProjectsEmpty"
                active: page.project_count === 0
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.minimumHeight: item ? item.Layout.minimumHeight : 0
                sourceComponent: ProjectsEmpty {}
            }
            Loader {
                objectName: "ProjectList"
                active: page.project_count > 0
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.minimumHeight: 0
                Layout.preferredHeight: 0
                sourceComponent: ProjectList {}
            }
        }
    }
}
