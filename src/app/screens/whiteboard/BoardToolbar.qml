pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Tools, colours and width on the first row; the width slider, undo and the
// board's menu on the second. The destructive menu entries ask first
// (`confirmRequested` with "clearMine", "blank", "restore" or "clearAll").
Rectangle {
    id: root
    property BoardScreenModel model: null
    readonly property var texts: root.model?.texts ?? ({})
    signal confirmRequested(string action)

    objectName: "boardToolbar"
    color: "white"
    implicitHeight: column.implicitHeight + 16

    component ToolButton: Rectangle {
        id: tool
        property string iconName
        property string tip
        property bool highlighted: false
        signal clicked()
        width: 40
        height: 40
        radius: 20
        color: tool.highlighted ? Qt.rgba(1, 0x98 / 255, 0, 0.18) : "transparent"
        AppIconButton {
            anchors.fill: parent
            iconName: tool.iconName
            iconSize: 22
            iconColor: tool.highlighted ? "#FF9800" : "#6B6390"
            tooltip: tool.tip
            onClicked: tool.clicked()
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.outlineVariant
    }
    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        spacing: 6
        Flickable {
            width: parent.width
            height: 40
            contentWidth: tools.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            Row {
                id: tools
                spacing: 4
                ToolButton {
                    objectName: "boardPen"
                    iconName: "edit_outline"
                    tip: root.texts.pen ?? ""
                    highlighted: root.model?.tool === 0
                    onClicked: if (root.model) root.model.tool = 0
                }
                ToolButton {
                    objectName: "boardEraser"
                    iconName: "auto_fix_off"
                    tip: root.texts.eraser ?? ""
                    highlighted: root.model?.tool === 1
                    onClicked: if (root.model) root.model.tool = 1
                }
                ToolButton {
                    objectName: "boardAddImage"
                    iconName: "image"
                    tip: root.texts.addImage ?? ""
                    onClicked: root.model?.addImage()
                }
                Item { width: 4; height: 1 }
                Repeater {
                    model: root.model?.swatches ?? []
                    delegate: Item {
                        id: swatch
                        required property color modelData
                        required property int index
                        readonly property bool chosen: Qt.colorEqual(root.model?.color ?? "transparent", modelData)
                        objectName: "boardSwatch_" + index
                        width: 22
                        height: 40
                        Rectangle {
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                            radius: 11
                            color: swatch.modelData
                            border.width: swatch.chosen ? 2.5 : 1
                            border.color: swatch.chosen ? "#FF9800" : Qt.rgba(0, 0, 0, 0.2)
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: if (root.model) root.model.color = swatch.modelData
                        }
                    }
                }
            }
        }
        Row {
            width: parent.width
            height: 40
            spacing: 4
            Slider {
                id: widthSlider
                objectName: "boardWidth"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 5 * 44
                from: 2
                to: 24
                stepSize: 0
                value: root.model?.strokeWidth ?? 4
                onMoved: if (root.model) root.model.strokeWidth = value
                Accessible.name: root.texts.width ?? ""
            }
            AppIconButton {
                objectName: "boardUndo"
                iconName: "undo"
                iconColor: "#6B6390"
                enabled: root.model?.canUndo ?? false
                opacity: enabled ? 1 : 0.38
                tooltip: root.texts.undo ?? ""
                onClicked: root.model?.undo()
            }
            AppIconButton {
                objectName: "boardExport"
                iconName: "download"
                iconColor: "#6B6390"
                tooltip: root.texts.exportPng ?? ""
                onClicked: root.model?.exportPng()
            }
            AppIconButton {
                objectName: "boardShare"
                iconName: "send"
                iconColor: "#6B6390"
                tooltip: root.texts.share ?? ""
                onClicked: root.model?.shareToChat()
            }
            AppIconButton {
                id: moreButton
                objectName: "boardMenuButton"
                iconName: "more_vert"
                iconColor: "#6B6390"
                tooltip: root.texts.more ?? ""
                onClicked: menu.popup(moreButton, 0, -menu.implicitHeight)
            }
        }
    }
    Menu {
        id: menu
        objectName: "boardMenu"
        MenuItem {
            objectName: "boardMenuClearMine"
            height: 48
            text: root.texts.clearMine ?? ""
            onTriggered: root.confirmRequested("clearMine")
        }
        MenuItem {
            objectName: "boardMenuBlank"
            height: 48
            text: root.texts.blank ?? ""
            onTriggered: root.confirmRequested("blank")
        }
        MenuItem {
            objectName: "boardMenuRestore"
            visible: root.model?.archiveAvailable ?? false
            height: visible ? 48 : 0
            text: root.texts.restore ?? ""
            onTriggered: root.confirmRequested("restore")
        }
        MenuItem {
            objectName: "boardMenuClearAll"
            height: 48
            text: root.texts.clearAll ?? ""
            onTriggered: root.confirmRequested("clearAll")
        }
    }
}
