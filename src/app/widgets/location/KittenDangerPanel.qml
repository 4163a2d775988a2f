import QtQuick
import Quillo

// The pets under the chat header, one 28 px row each (at most four): the
// photo (or the initial) in a ring (red outside every safe zone, green otherwise), the
// name, the zone in its colour and the activity. A tap opens the pet map.
ChatHeaderExtensionPanel {
    id: root
    // Rows as ChatKittenPanelModel gives them.
    property var rows: []
    signal tapped()

    objectName: "kittenDangerPanel"
    height: column.height
    shown: false

    Column {
        id: column
        width: root.width

        Item { width: 1; height: 1 }
        Repeater {
            model: root.rows
            delegate: Item {
                id: row
                required property var modelData
                objectName: "kittenDangerRow"
                width: parent ? parent.width : 0
                height: 28

                Rectangle {
                    id: ring
                    objectName: "kittenDangerRing"
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    width: 24
                    height: 24
                    radius: 12
                    color: "transparent"
                    border.width: 1.5
                    border.color: row.modelData.outside ? "#D32F2F" : "#2E7D32"

                    Rectangle {
                        anchors.centerIn: parent
                        width: 19
                        height: 19
                        radius: 9.5
                        color: "#EDEAF6"
                        visible: !photo.visible
                        Text {
                            objectName: "kittenDangerInitial"
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: row.modelData.initial
                            color: "#8A7FC2"
                            font.pointSize: 10
                            font.bold: true
                        }
                    }
                    // The initial stays while the photo loads or when it fails.
                    CirclePicture {
                        id: photo
                        objectName: "kittenDangerPhoto"
                        anchors.centerIn: parent
                        width: 19
                        height: 19
                        visible: row.modelData.photo !== "" && status === CirclePicture.Ready
                        decodeWidth: 48
                        source: row.modelData.photo !== ""
                                ? MediaImages.url(row.modelData.photo, MediaImages.generation) : ""
                    }
                }
                Text {
                    objectName: "kittenDangerLine"
                    anchors {
                        left: ring.right; leftMargin: 8
                        right: parent.right; rightMargin: 16
                        verticalCenter: parent.verticalCenter
                    }
                    elide: Text.ElideRight
                    textFormat: Text.StyledText // markup built by the panel model, names escaped
                    font.pointSize: 12.5
                    color: "#1A1430"
                    text: row.modelData.line
                }
            }
        }
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
