pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The founder ticks who else may see the cats, then saves the list.
Rectangle {
    id: root
    required property KittenViewersScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "kittenViewersScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }
    AbstractButton {
        id: save
        objectName: "kittenViewersSave"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: appBar.verticalCenter }
        z: 1
        enabled: root.model.canSave
        implicitWidth: Math.max(64, saveWidth.advanceWidth + 24)
        implicitHeight: 40
        Accessible.name: root.texts.save
        onClicked: root.model.save()
        background: Rectangle {
            radius: 20
            color: save.hovered && save.enabled ? Qt.alpha(Theme.primary, 0.08) : "transparent"
        }
        contentItem: Item {
            Text {
                anchors.centerIn: parent
                visible: !root.model.saving
                textFormat: Text.PlainText
                text: root.texts.save
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: save.enabled ? Theme.primary : Theme.muted
            }
            AppLoader {
                anchors.centerIn: parent
                visible: root.model.saving
                size: 18
            }
        }
    }

    TextMetrics {
        id: saveWidth
        text: root.texts.save
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }

    AppLoader {
        objectName: "kittenViewersLoading"
        anchors.centerIn: parent
        visible: root.model.loading
        size: 36
        spectacular: true
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        visible: !root.model.loading && root.model.loadError !== ""
        Text {
            objectName: "kittenViewersError"
            width: parent.width
            textFormat: Text.PlainText
            text: root.model.loadError
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Theme.error
        }
        AppButton {
            objectName: "kittenViewersRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "outlined"
            text: root.texts.retry
            onClicked: root.model.load()
        }
    }

    Text {
        objectName: "kittenViewersNone"
        anchors.centerIn: parent
        visible: !root.model.loading && root.model.loadError === "" && root.model.rows.length === 0
        textFormat: Text.PlainText
        text: root.texts.none
        font.family: Theme.fontFamily
        font.pixelSize: 15
        color: Qt.alpha("#7C6FF0", 0.7)
    }

    Text {
        id: explain
        objectName: "kittenViewersExplain"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; margins: 16 }
        visible: list.visible
        textFormat: Text.PlainText
        text: root.texts.explain
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 16
        color: Theme.onSurfaceVariant
    }

    ListView {
        id: list
        anchors { left: parent.left; right: parent.right; top: explain.bottom; bottom: parent.bottom }
        visible: !root.model.loading && root.model.loadError === "" && root.model.rows.length > 0
        clip: true
        topMargin: 4
        bottomMargin: 32
        model: root.model.rows
        delegate: Item {
            id: row
            required property var modelData
            objectName: "kittenViewerRow_" + modelData.id
            width: list.width
            height: 64
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.model.toggle(row.modelData.id)
            }
            UserAvatar {
                id: face
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                user: row.modelData.user
                radius: 20
            }
            Column {
                anchors { left: face.right; leftMargin: 14; right: tick.left; rightMargin: 8;
                          verticalCenter: parent.verticalCenter }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: row.modelData.name
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: row.modelData.email
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.onSurfaceVariant
                }
            }
            CheckBox {
                id: tick
                objectName: "kittenViewerTick_" + row.modelData.id
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                checked: row.modelData.ticked
                Accessible.name: row.modelData.name
                onToggled: root.model.toggle(row.modelData.id)
            }
        }
    }
}
