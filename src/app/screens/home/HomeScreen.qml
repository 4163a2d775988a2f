import QtQuick
import QtQuick.Layouts
import Quillo

// The signed-in home in its desktop frame, with the left rail. It stands in
// for the full home screen (conversations, people, module cards): the rail
// chooses what the main panel shows; the empty home is a welcome panel, any
// other entry a placeholder until its screen is built.
DesktopChrome {
    id: frame
    required property HomeScreenModel model
    property AppNavigator navigator: App.navigator

    leftRail: DesktopLeftRail {
        model: frame.model.rail
        chromeState: frame.windowState
        selectedId: frame.model.selectedId
        onSelect: (id) => frame.model.selectEntry(id)
    }

    Rectangle {
        objectName: "homeScreen"
        anchors.fill: parent
        color: Theme.pageBackground

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            OfflineBanner {
                Layout.fillWidth: true
                shown: App.offlineBanner.shown
                text: App.texts.offline
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The empty home.
                Column {
                    objectName: "homeWelcome"
                    anchors.centerIn: parent
                    visible: frame.model.selectedId === null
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
                        text: frame.model.welcomeTitle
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
                        text: frame.model.welcomeBody
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                    }
                    Flow {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width, implicitWidth)
                        spacing: 12
                        AppButton {
                            objectName: "openSettings"
                            text: frame.model.settingsText
                            onClicked: frame.navigator.pushRoute("settings")
                        }
                        AppButton {
                            objectName: "openPeople"
                            kind: "tonal"
                            text: App.texts.people
                            onClicked: frame.navigator.pushRoute("settings/people")
                        }
                        AppButton {
                            objectName: "switchLanguage"
                            kind: "tonal"
                            text: frame.model.otherLanguageText
                            onClicked: frame.model.switchLanguage()
                        }
                        AppButton {
                            objectName: "signOut"
                            kind: "tonal"
                            text: App.texts.signOut
                            onClicked: App.signOut()
                        }
                    }
                }

                // A chosen entry, until its screen is built.
                Column {
                    objectName: "homeSelection"
                    anchors.centerIn: parent
                    visible: frame.model.selectedId !== null
                    width: Math.min(520, parent.width - 64)
                    spacing: 12

                    Text {
                        objectName: "selectionTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: frame.model.selectedTitle
                        color: Theme.appBarForeground
                        font.family: Theme.fontFamily
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: frame.model.comingSoonText
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                    }
                }
            }
        }
    }
}
