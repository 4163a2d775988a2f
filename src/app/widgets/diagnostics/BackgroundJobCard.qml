pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// One background job: its name and schedule, the last run's status pill,
// when it ran and what it said; with two runs or more a tap shows the
// earlier ones.
Rectangle {
    id: root
    // {name, schedule, status, statusColor, lastRun, summary, detail, expandable, runs}
    property var job: ({})
    property string showText
    property string hideText
    property bool expanded: false
    readonly property color statusColor: root.job.statusColor || "#9A93B5"

    objectName: "backgroundJobCard"
    implicitHeight: column.implicitHeight + 28
    color: "white"
    radius: 16
    border.width: 1
    border.color: "#EDEAF6"

    MouseArea {
        anchors.fill: parent
        enabled: root.job.expandable === true
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.expanded = !root.expanded
    }

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 6
        Item {
            width: column.width
            height: Math.max(names.implicitHeight, pill.height)
            Column {
                id: names
                anchors { left: parent.left; right: pill.visible ? pill.left : parent.right; rightMargin: 8 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "backgroundJobName"
                    width: parent.width
                    text: root.job.name || ""
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    visible: text.length > 0
                    text: root.job.schedule || ""
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            Rectangle {
                id: pill
                objectName: "backgroundJobStatus"
                anchors.right: parent.right
                visible: (root.job.status || "").length > 0
                width: pillText.implicitWidth + 16
                height: 22
                radius: 11
                color: Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.12)
                Text {
                    id: pillText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.job.status || ""
                    color: root.statusColor
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "backgroundJobLastRun"
            width: column.width
            text: root.job.lastRun || ""
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Text {
            textFormat: Text.PlainText
            width: column.width
            visible: text.length > 0
            text: root.job.summary || ""
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Text {
            textFormat: Text.PlainText
            width: column.width
            visible: text.length > 0
            text: root.job.detail || ""
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Row {
            visible: root.job.expandable === true
            spacing: 4
            Text {
                textFormat: Text.PlainText
                objectName: "backgroundJobToggle"
                text: root.expanded ? root.hideText : root.showText
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            AppIcon {
                name: root.expanded ? "expand_less" : "expand_more"
                size: 16
                color: Theme.primary
            }
        }
        Repeater {
            model: root.expanded ? (root.job.runs || []) : []
            delegate: Row {
                id: run
                required property var modelData
                spacing: 8
                width: column.width
                Rectangle {
                    y: 5
                    width: 6
                    height: 6
                    radius: 3
                    color: run.modelData.color
                }
                Column {
                    width: column.width - 14
                    Text {
                        textFormat: Text.PlainText
                        objectName: "backgroundJobRun"
                        width: parent.width
                        text: run.modelData.line
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: text.length > 0
                        text: run.modelData.summary
                        wrapMode: Text.Wrap
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
