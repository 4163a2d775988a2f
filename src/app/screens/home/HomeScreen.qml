import QtQuick
import QtQuick.Layouts
import Quillo

// The signed-in home. It stands in for the full home screen (conversations,
// people, module cards): a rail to the settings pages and a welcome panel.
Rectangle {
    id: home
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
                    tooltip: (App.hungarian ? "Csevegések" : "Chats")
                }
                AppIconButton {
                    objectName: "railPeople"
                    width: 48; height: 48
                    iconName: "people"
                    tooltip: (App.hungarian ? "Emberek" : "People")
                    onClicked: App.navigator.pushRoute("settings/people")
                }
                AppIconButton {
                    objectName: "railSettings"
                    width: 48; height: 48
                    iconName: "settings"
                    tooltip: (App.hungarian ? "Beállítások" : "Settings")
                    onClicked: App.navigator.pushRoute("settings")
                }
            }
            AppIconButton {
                objectName: "railSignOut"
                anchors { bottom: parent.bottom; bottomMargin: 16; horizontalCenter: parent.horizontalCenter }
                width: 48; height: 48
                iconName: "logout"
                tooltip: (App.hungarian ? "Kijelentkezés" : "Sign out")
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
                hungarian: App.hungarian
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
                        text: (App.hungarian ? "Üdv, %1" : "Welcome, %1").arg(App.userName)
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
                        text: (App.hungarian ? "Itt jelennek meg a beszélgetéseid és a háztartás kártyái." : "Your conversations and household cards will show here.")
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 12
                        AppButton {
                            objectName: "openSettings"
                            text: (App.hungarian ? "Beállítások" : "Settings")
                            onClicked: App.navigator.pushRoute("settings")
                        }
                        AppButton {
                            objectName: "switchLanguage"
                            kind: "tonal"
                            text: App.hungarian ? "English" : "Magyar"
                            onClicked: App.setLanguage(App.hungarian ? "en" : "hu")
                        }
                    }
                }
            }
        }
    }
}
