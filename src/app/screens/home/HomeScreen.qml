import QtQuick
import QtQuick.Layouts
import Quillo

// The signed-in home. It stands in for the full home screen (conversations,
// people, module cards): a rail to the settings pages and a welcome panel.
Rectangle {
    id: home
    required property HomeScreenModel model
    property AppNavigator navigator: App.navigator

    objectName: "homeScreen"
    color: Theme.pageBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The left rail.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 72
            color: Theme.surfaceContainerLow

            Column {
                anchors { top: parent.top; topMargin: 16; horizontalCenter: parent.horizontalCenter }
                spacing: 8
                AppIconButton {
                    objectName: "railChats"
                    width: 48; height: 48
                    iconName: "chat"; iconColor: Theme.primary
                    tooltip: App.texts.chats
                }
                AppIconButton {
                    objectName: "railPeople"
                    width: 48; height: 48
                    iconName: "people"
                    tooltip: App.texts.people
                    onClicked: home.navigator.pushRoute("settings/people")
                }
                AppIconButton {
                    objectName: "railSettings"
                    width: 48; height: 48
                    iconName: "settings"
                    tooltip: App.texts.settings
                    onClicked: home.navigator.pushRoute("settings")
                }
            }
            AppIconButton {
                objectName: "railSignOut"
                anchors { bottom: parent.bottom; bottomMargin: 16; horizontalCenter: parent.horizontalCenter }
                width: 48; height: 48
                iconName: "logout"
                tooltip: App.texts.signOut
                onClicked: App.signOut()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            OfflineBanner {
                Layout.fillWidth: true
                shown: App.offlineBanner.shown
                text: App.texts.offline
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Column {
                    anchors.centerIn: parent
                    width: Math.min(520, parent.width - 64)
                    spacing: 18

                    AppBrandBubbleIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 84
                    }
                    Text {
                        objectName: "welcomeTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: home.model.welcomeTitle
                        color: Theme.appBarForeground
                        font.family: Theme.fontFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                    }
                    Text {
                        objectName: "welcomeBody"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: home.model.welcomeBody
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 12
                        AppButton {
                            objectName: "openSettings"
                            text: home.model.settingsText
                            onClicked: home.navigator.pushRoute("settings")
                        }
                        AppButton {
                            objectName: "switchLanguage"
                            kind: "tonal"
                            text: home.model.otherLanguageText
                            onClicked: home.model.switchLanguage()
                        }
                    }
                }
            }
        }
    }
}
