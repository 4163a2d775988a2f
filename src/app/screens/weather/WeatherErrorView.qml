import QtQuick
import Quillo

// No weather to show: the location message and Retry, which asks for fresh
// weather.
Rectangle {
    id: root
    property string message
    property string retryText
    property bool busy: false
    signal retry()

    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: "#1E3A8A" }
        GradientStop { position: 1; color: "#0F172A" }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width - 64, 420)
        spacing: 18
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 64
            color: Qt.rgba(1, 1, 1, 0.8)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "weatherErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.message
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            lineHeight: 1.3
        }
        Rectangle {
            id: button
            objectName: "weatherRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryRow.implicitWidth + 40
            height: 44
            radius: 22
            color: retryArea.pressed ? "#E0E7FF" : (retryArea.containsMouse || button.activeFocus ? "#F1F5FF" : "white")
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: root.retryText
            Keys.onReturnPressed: root.retry()
            Keys.onSpacePressed: root.retry()
            Row {
                id: retryRow
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "refresh"
                    size: 18
                    color: "#1E3A8A"
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.retryText
                    color: "#1E3A8A"
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                id: retryArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                enabled: !root.busy
                onClicked: root.retry()
            }
        }
    }
}
