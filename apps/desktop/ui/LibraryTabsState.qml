pragma Singleton
import QtQuick

// The library's chosen tab and the sub-tab remembered for each of its tabs.
QtObject {
    property string tab: "media"
    property string media_sub_tab: "local"
    property string audio_sub_tab: "local"
    property string elements_sub_tab: "shapes"
    property string text_sub_tab: "titles"
}
