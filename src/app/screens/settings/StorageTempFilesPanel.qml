pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Under the temporary-files row: a loader, "no files", or one line per entry.
Item {
    id: root
    property bool open: false
    property bool loading: false
    property var entries: []
    property string emptyText

    objectName: "storageTempPanel"
    width: parent ? parent.width : 0
    clip: true
    implicitHeight: open ? body.implicitHeight + 12 : 0
    height: implicitHeight
    opacity: open ? 1 : 0
    Behavior on implicitHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Column {
        id: body
        x: 16
        width: root.width - 32
        AppLoader {
            objectName: "storageTempLoading"
            visible: root.loading
            anchors.horizontalCenter: parent.horizontalCenter
            size: 22
        }
        Text {
            textFormat: Text.PlainText
            objectName: "storageTempEmpty"
            visible: !root.loading && root.entries.length === 0
            width: parent.width
            topPadding: 4
            bottomPadding: 8
            text: root.emptyText
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Rectangle {
            visible: !root.loading && root.entries.length > 0
            width: parent.width
            height: visible ? lines.implicitHeight : 0
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: "#EDEAF6"
            Column {
                id: lines
                width: parent.width
                Repeater {
                    model: root.loading ? [] : root.entries
                    Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: lines.width
                        Rectangle {
                            visible: entry.index > 0
                            x: 44
                            width: parent.width - 44
                            height: 1
                            color: "#EDEAF6"
                        }
                        Item {
                            objectName: "storageTempEntry"
                            property string name: entry.modelData.name
                            width: parent.width
                            height: Math.max(44, texts.implicitHeight + 16)
                            AppIcon {
                                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                                name: entry.modelData.isDirectory ? "folder" : "insert_drive_file"
                                size: 20
                                color: Theme.onSurfaceVariant
                            }
                            Column {
                                id: texts
                                anchors { left: parent.left; leftMargin: 44; right: sizeLabel.left; rightMargin: 8
                                          verticalCenter: parent.verticalCenter }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: entry.modelData.name
                                    maximumLineCount: 2
                                    wrapMode: Text.WrapAnywhere
                                    elide: Text.ElideRight
                                    color: Theme.onSurface
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 13
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: entry.modelData.isDirectory
                                    text: entry.modelData.kindText
                                    color: Theme.onSurfaceVariant
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 11
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                id: sizeLabel
                                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                text: entry.modelData.sizeText
                                color: Theme.onSurfaceVariant
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }
}
