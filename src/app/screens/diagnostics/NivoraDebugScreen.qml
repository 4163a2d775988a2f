pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The persona's recent runs, one card each; refresh and, after a
// confirmation, clear them on the server.
Rectangle {
    id: root
    required property NivoraDebugScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "nivoraDebugScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
        clearVisible: true
        clearTooltip: root.texts.clear
        onClearRequested: clearDialog.open()
        AppIconButton {
            objectName: "nivoraDebugRefresh"
            anchors { right: parent.right; rightMargin: 56; verticalCenter: parent.verticalCenter }
            iconName: "refresh"
            iconSize: 22
            tooltip: root.texts.refresh
            onClicked: root.model.refresh()
        }
    }

    AppLoader {
        anchors.centerIn: parent
        visible: root.model.state === "loading"
        size: 36
        spectacular: true
    }
    Text {
        textFormat: Text.PlainText
        objectName: "nivoraDebugError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.model.state === "failed"
        text: root.model.errorText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.error
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Column {
        anchors.centerIn: parent
        visible: root.model.state === "empty"
        spacing: 6
        Repeater {
            model: [root.texts.empty1, root.texts.empty2]
            delegate: Text {
                required property string modelData
                textFormat: Text.PlainText
                objectName: "nivoraDebugEmpty"
                anchors.horizontalCenter: parent.horizontalCenter
                text: modelData
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    QuilloRefreshIndicator {
        id: refresher
        visible: root.model.state === "data"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        flickable: list
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: cards.implicitHeight + 12 + 32
            clip: true
            Column {
                id: cards
                x: 12
                y: 12
                width: list.width - 24
                spacing: 8
                Repeater {
                    model: root.model.logs
                    delegate: NivoraLogCard {
                        required property var modelData
                        width: cards.width
                        log: modelData
                        texts: root.texts
                    }
                }
            }
        }
    }

    DiagnosticsConfirmDialog {
        id: clearDialog
        objectName: "nivoraClearDialog"
        parent: root
        title: root.texts.clearTitle
        body: root.texts.clearBody
        cancelText: root.texts.cancel
        confirmText: root.texts.clear
        onConfirmed: root.model.clear()
    }
}
