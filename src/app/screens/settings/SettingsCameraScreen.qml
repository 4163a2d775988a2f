import QtQuick
import Quillo

// "Camera": the default quality of video uploads.
Rectangle {
    id: root
    required property SettingsCameraScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: texts.title

    objectName: "settingsCameraScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32

            SettingsSection {
                width: content.width
                caption: root.texts.section
                SettingsCard {
                    objectName: "videoUploadCard"
                    SettingsListTile {
                        objectName: "videoUploadQualityRow"
                        leading: SettingsPastelIcon { iconName: "hd"; key: "VideoUpload" }
                        title: root.texts.qualityTitle
                        subtitle: root.texts.qualitySubtitle
                    }
                    Item {
                        width: parent.width
                        height: quality.height + 12
                        SettingsSegmentedButton {
                            id: quality
                            objectName: "videoUploadQuality"
                            x: 16
                            width: parent.width - 32
                            segments: root.model.qualities
                            selected: root.model.quality
                            onChosen: (value) => root.model.chooseQuality(value)
                        }
                    }
                }
            }
        }
    }
}
