pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "App updates": the installed build, the update's state in cards, the way
// back to the previous build and the check button.
Rectangle {
    id: root
    required property AppUpdateScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property var view: root.model.view
    readonly property string title: texts.title

    objectName: "appUpdateScreen"
    color: Theme.pageBackground

    // After the first frame the state machine hears that the page is open.
    Timer {
        interval: 0
        running: true
        onTriggered: root.model.opened()
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "appUpdateList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 16 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            AppUpdateInfoCard {
                objectName: "installedVersionCard"
                width: content.width
                iconName: "info_solid"
                title: root.texts.installedTitle
                value: root.view.installed.value
                subtitle: root.view.installed.subtitle
            }

            AppUpdateInfoCard {
                objectName: "updatesIdleCard"
                visible: root.view.idle
                width: content.width
                iconName: "system_update"
                title: root.texts.updatesTitle
                value: root.texts.idleText
            }

            AppUpdateInfoCard {
                objectName: "updatesCheckingCard"
                visible: root.view.checking
                width: content.width
                iconName: "sync"
                title: root.texts.checkingTitle
                value: "\u2026"
                trailing: AppLoader { size: 24 }
            }

            AppUpdateInfoCard {
                objectName: "updatesUpToDateCard"
                visible: root.view.upToDate
                width: content.width
                iconName: "check_circle_solid"
                accent: "#16A34A"
                title: root.texts.upToDateTitle
                value: root.texts.upToDateValue
            }

            AppUpdateInfoCard {
                objectName: "updateReleaseCard"
                visible: root.view.release.shown
                width: content.width
                iconName: "system_update"
                title: root.view.release.title || ""
                value: root.view.release.value || ""
                subtitle: root.view.release.subtitle || ""
                trailing: AppButton {
                    objectName: "updateReleaseButton"
                    visible: (root.view.release.button || "") !== ""
                    kind: root.view.release.button === "cancel" ? "text" : "filled"
                    text: root.view.release.buttonText || ""
                    onClicked: {
                        const action = root.view.release.button;
                        if (action === "download") root.model.download();
                        else if (action === "restart") root.model.restartToUpdate();
                        else if (action === "cancel") root.model.cancelDownload();
                    }
                }
            }

            AppUpdateInfoCard {
                objectName: "updateErrorCard"
                visible: root.view.error.shown
                width: content.width
                iconName: "error_solid"
                accent: Theme.error
                title: root.texts.errorTitle
                value: root.view.error.text
            }

            AppUpdateProgressCard {
                objectName: "updateProgressCard"
                visible: root.view.progress.shown
                width: content.width
                title: root.texts.downloadingTitle
                progress: root.view.progress
            }

            Rectangle {
                objectName: "updateChangelogCard"
                visible: root.view.changelog.shown
                width: content.width
                implicitHeight: changelog.implicitHeight + 36
                color: "white"
                radius: 20
                border.width: 1
                border.color: "#EDEAF6"

                Column {
                    id: changelog
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 14
                    Text {
                        textFormat: Text.PlainText
                        text: root.texts.whatsNew
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                    Repeater {
                        model: root.view.changelog.groups
                        delegate: Column {
                            id: group
                            required property var modelData
                            width: changelog.width
                            spacing: 4
                            Text {
                                textFormat: Text.PlainText
                                text: group.modelData.heading
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Bold
                                color: Theme.onSurface
                            }
                            Repeater {
                                model: group.modelData.lines
                                delegate: Row {
                                    id: line
                                    required property string modelData
                                    width: group.width
                                    spacing: 8
                                    Text {
                                        textFormat: Text.PlainText
                                        text: "\u2022"
                                        font.pixelSize: 14
                                        color: "#7C6FF0"
                                    }
                                    Text {
                                        objectName: "changelogLine"
                                        textFormat: Text.PlainText
                                        width: line.width - 16
                                        text: line.modelData
                                        wrapMode: Text.Wrap
                                        lineHeight: 1.35
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 14
                                        color: Theme.onSurface
                                    }
                                }
                            }
                        }
                    }
                }
            }

            AppUpdateInfoCard {
                objectName: "updateReadyCard"
                visible: root.view.ready.shown
                width: content.width
                iconName: "restart_alt"
                title: root.texts.readyTitle
                value: root.view.ready.value
                subtitle: root.view.ready.subtitle
            }

            AppUpdateInfoCard {
                objectName: "updatesInstallingCard"
                visible: root.view.installing
                width: content.width
                iconName: "system_update"
                title: root.texts.installingTitle
                value: "\u2026"
                trailing: AppLoader { size: 24 }
            }

            AppUpdateInfoCard {
                objectName: "updateRollbackCard"
                visible: root.view.rollback.shown
                width: content.width
                iconName: "history"
                accent: "#6B5B95"
                title: root.texts.previousTitle
                value: root.view.rollback.value || ""
                subtitle: root.texts.previousSubtitle
                footer: AppButton {
                    objectName: "updateRevertButton"
                    width: content.width - 36
                    kind: "outlined"
                    text: root.view.rollback.buttonText || ""
                    onClicked: root.model.revert()
                }
            }

            Item { width: 1; height: 8 }

            AppButton {
                objectName: "checkForUpdatesButton"
                width: content.width
                iconName: "refresh"
                text: root.texts.check
                enabled: root.view.checkEnabled
                onClicked: root.model.check()
            }
        }
    }
}
