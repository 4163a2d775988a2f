pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// One blood panel under an app bar with back and home: the loader while it
// loads, the failure with Retry when nothing could be shown, else the
// summary, the lab's notes, a card per category and the assistant's reading
// in a list that can always be pulled to load again.
Rectangle {
    id: root
    required property KittenBloodTestScreenModel model
    property AppNavigator navigator
    // A map from the model: read as a plain object.
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "kittenBloodTestScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "#FBFAFF"
        title: root.texts.title
        homeTooltip: root.texts.home
        navigator: root.navigator
    }

    Connections {
        target: root.model
        function onLoadFinished() { refresher.finishRefresh() }
    }

    AppLoader {
        objectName: "kittenBloodTestLoader"
        anchors.centerIn: parent
        visible: root.model.view === "loading"
        size: 36
    }

    Column {
        objectName: "kittenBloodTestError"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  margins: 24 }
        visible: root.model.view === "error"
        spacing: 12
        Text {
            objectName: "kittenBloodTestErrorText"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: root.model.errorText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.onSurface
        }
        AppButton {
            objectName: "kittenBloodTestRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.texts.retry
            onClicked: root.model.reload()
        }
    }

    QuilloRefreshIndicator {
        id: refresher
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.view === "panel"
        flickable: flick
        onRefreshRequested: root.model.reload()

        Flickable {
            id: flick
            objectName: "kittenBloodTestFlick"
            anchors.fill: parent
            clip: true
            contentHeight: Math.max(body.height + 12 + 40, flick.height + 1)
            boundsBehavior: Flickable.DragAndOvershootBounds

            Column {
                id: body
                objectName: "kittenBloodTestBody"
                y: 12
                x: 16 + (flick.width - 32 - body.width) / 2
                width: Math.max(0, Math.min(flick.width - 32, 920))
                spacing: 0

                KittenBloodSummaryCard {
                    width: body.width
                    items: root.model.summaryItems
                    accent: root.model.accent
                }
                KittenBloodNotesRow {
                    width: body.width
                    notes: root.model.notes
                }
                Item { width: 1; height: 14 }
                Repeater {
                    model: root.model.sections
                    delegate: KittenBloodCategoryCard {
                        width: body.width
                        texts: root.texts
                    }
                }
                KittenBloodInterpretationCard {
                    width: body.width
                    model: root.model
                }
            }
        }
    }
}
