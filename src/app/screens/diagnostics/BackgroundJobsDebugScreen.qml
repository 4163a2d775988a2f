pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// When the server's background jobs last ran, by section; a dash for anyone
// who is not an administrator.
Rectangle {
    id: root
    required property BackgroundJobsDebugScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "backgroundJobsScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Text {
        textFormat: Text.PlainText
        objectName: "backgroundJobsDash"
        anchors.centerIn: parent
        visible: !root.model.isAdmin
        text: root.texts.dash
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 20
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    QuilloRefreshIndicator {
        id: refresher
        visible: root.model.isAdmin
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        flickable: list
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: body.implicitHeight + 8 + 32
            clip: true

            Column {
                id: body
                x: 16
                y: 8
                width: list.width - 32
                spacing: 12

                Item {
                    width: body.width
                    height: 120 + 36
                    visible: root.model.state === "loading"
                    AppLoader { anchors.horizontalCenter: parent.horizontalCenter; y: 120; size: 36; spectacular: true }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "backgroundJobsMessage"
                    width: body.width
                    visible: root.model.state === "failed" || root.model.state === "empty"
                    topPadding: 24
                    text: root.model.state === "failed" ? root.texts.failed : root.texts.empty
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: root.model.state === "failed" ? Theme.error : Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "backgroundJobsIntro"
                    width: body.width
                    visible: root.model.state === "data"
                    text: root.texts.intro
                    wrapMode: Text.Wrap
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Repeater {
                    model: root.model.state === "data" ? root.model.sections : []
                    delegate: Column {
                        id: section
                        required property var modelData
                        width: body.width
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            objectName: "backgroundJobsSection"
                            topPadding: 6
                            leftPadding: 4
                            text: section.modelData.title
                            font.capitalization: Font.AllUppercase
                            color: "#8A7FC2"
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            font.weight: Font.Bold
                            font.letterSpacing: 1.1
                        }
                        Repeater {
                            model: section.modelData.jobs
                            delegate: BackgroundJobCard {
                                required property var modelData
                                width: section.width
                                job: modelData
                                showText: root.texts.showRuns
                                hideText: root.texts.hideRuns
                            }
                        }
                    }
                }
            }
        }
    }
}
