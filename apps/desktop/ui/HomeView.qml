import QtQuick
import QtQuick.Layouts
import Tarvine

// The home screen: a top bar that drags and maximizes the frameless window
// and carries its buttons, a sidebar with the brand, the navigation and the
// update notice, and the selected page. It starts on the projects page each
// time it is created.
Rectangle {
    id: home

    required property Window main_window
    property string current_page: "home"

    color: ThemeGlobal.palette.background

    // Goes to the gallery; its catalogue is asked for only while nothing
    // has been loaded yet, so later visits show what is there.
    function show_templates() {
        current_page = "templates"
        if (TemplatesGlobal.templates_state === "idle")
            TemplatesGlobal.load_templates(TemplatesGlobal.template_category)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: ThemeGlobal.palette.spacing_none

        Rectangle {
            objectName: "top_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: ThemeGlobal.palette.header_height
            Layout.maximumHeight: ThemeGlobal.palette.header_height
            color: ThemeGlobal.palette.background

            // Under the buttons: a press on a button never starts a drag.
            MouseArea {
                objectName: "drag_area"
                anchors.fill: parent
                property point press_at
                onPressed: mouse => press_at = Qt.point(mouse.x, mouse.y)
                onPositionChanged: mouse => {
                    if (pressed && (Math.abs(mouse.x - press_at.x) > 2 || Math.abs(mouse.y - press_at.y) > 2))
                        WindowGlobal.start_window_drag()
                }
                onDoubleClicked: WindowGlobal.toggle_window_maximized()
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: 0
                }
                Loader {
                    objectName: "HomeMinimizeButton"
                    active: !PanelsGlobal.window_controls_hidden
                    visible: active
                    Layout.fillHeight: true
                    Layout.preferredWidth: 44
                    sourceComponent: HomeMinimizeButton {}
                }
                Loader {
                    objectName: "HomeMaximizeButton"
                    active: !PanelsGlobal.window_controls_hidden
                    visible: active
                    Layout.fillHeight: true
                    Layout.preferredWidth: 44
                    sourceComponent: HomeMaximizeButton {}
                }
                Loader {
                    objectName: "HomeCloseButton"
                    active: !PanelsGlobal.window_controls_hidden
                    visible: active
                    Layout.fillHeight: true
                    Layout.preferredWidth: 44
                    sourceComponent: HomeCloseButton {}
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: ThemeGlobal.palette.spacing_none

            Rectangle {
                objectName: "sidebar"
                Layout.fillHeight: true
                Layout.minimumWidth: 252
                Layout.maximumWidth: 252
                color: ThemeGlobal.palette.background

                Rectangle {
                    objectName: "divider"
                    x: 252 - width
                    width: ThemeGlobal.palette.border_width
                    height: parent.height
                    color: "#12FFFFFF"
                }

                ColumnLayout {
                    x: ThemeGlobal.palette.padding_extra_large
                    y: ThemeGlobal.palette.spacing
                    width: 252 - 2 * ThemeGlobal.palette.padding_extra_large
                    height: parent.height - ThemeGlobal.palette.spacing - ThemeGlobal.palette.padding_extra_large
                    spacing: ThemeGlobal.palette.padding_large

                    RowLayout {
                        objectName: "brand"
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        spacing: ThemeGlobal.palette.spacing

                        Image {
                            objectName: "logo"
                            Layout.minimumWidth: 28
                            Layout.maximumWidth: 28
                            Layout.preferredHeight: 28
                            Layout.alignment: Qt.AlignVCenter
                            sourceSize: Qt.size(56, 56)
                            fillMode: Image.PreserveAspectFit
                            source: "qrc:/qt/qml/Tarvine/images/logo.png"
                            Accessible.role: Accessible.Graphic
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            spacing: 0
                            Tooltip {
                                objectName: "product_name"
                                Layout.fillWidth: true
                                text: "Tarvine"
                                type_style: ThemeGlobal.palette.text_title
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Tooltip {
                                objectName: "tagline"
                                Layout.fillWidth: true
                                text: "Prompt-to-edit video"
                                type_style: ThemeGlobal.palette.text_caption
                                text_color: ThemeGlobal.palette.text_muted
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }

                    ColumnLayout {
                        objectName: "navigation"
                        Layout.fillWidth: true
                        Layout.fillHeight: false
                        spacing: 2

                        HomeNavItem {
                            objectName: "nav_home"
                            Layout.fillWidth: true
                            label: "Home"
                            active: home.current_page === "home"
                            onClicked: home.current_page = "home"
                        }
                        HomeNavItem {
                            objectName: "nav_templates"
                            Layout.fillWidth: true
                            label: "Templates"
                            active: home.current_page === "templates"
                            onClicked: home.show_templates()
                        }
                        HomeNavItem {
                            objectName: "nav_learn"
                            Layout.fillWidth: true
                            label: "Learn"
                            enabled: false
                            badge: "Soon"
                        }
                    }

                    Item {
                        Layout.fillHeight: true
                        Layout.minimumHeight: 0
                        Layout.preferredHeight: 0
                    }

                    Loader {
                        objectName: "HomeUpdateBanner"
                        active: UpdatesGlobal.update_available
                        visible: active
                        Layout.fillWidth: true
                        Layout.minimumHeight: 30
                        Layout.maximumHeight: 30
                        sourceComponent: HomeUpdateBanner {}
                    }
                }
            }

            Rectangle {
                objectName: "content_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                color: ThemeGlobal.palette.background
                clip: true

                Loader {
                    objectName: "ProjectsPage"
                    anchors.fill: parent
                    active: home.current_page === "home"
                    sourceComponent: ProjectsPage {}
                }
                Loader {
                    objectName: "TemplatesPage"
                    anchors.fill: parent
                    active: home.current_page === "templates"
                    sourceComponent: TemplatesPage {}
                }
            }
        }
    }
}
