pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "Language": System default, English or Hungarian; the interface switches
// as soon as a row is tapped.
Rectangle {
    id: root
    required property LanguageSettingsScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: texts.title

    objectName: "languageSettingsScreen"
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
            spacing: 16

            Text {
                textFormat: Text.PlainText
                objectName: "languageIntro"
                width: content.width
                leftPadding: 4
                text: root.texts.intro
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            SettingsSection {
                width: content.width
                caption: root.texts.section
                SettingsCard {
                    Repeater {
                        model: root.model.options
                        delegate: Column {
                            id: option
                            required property var modelData
                            required property int index
                            width: parent ? parent.width : 0

                            SettingsDivider { visible: option.index > 0 }
                            LanguageOptionRow {
                                objectName: "languageOption_" + option.modelData.value
                                value: option.modelData.value
                                title: option.modelData.title
                                subtitle: option.modelData.subtitle
                                badge: option.modelData.badge
                                selected: option.modelData.selected
                                onTapped: root.model.choose(option.modelData.value)
                            }
                        }
                    }
                }
            }
        }
    }
}
