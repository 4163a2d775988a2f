pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The running live shares of a chat, pinned under its header: one card per
// share, 62 px high and 6 px apart. A round map of the place, a pulsing red
// dot and the title, the time left, and Stop on the user's own shares (a
// chevron on others'). A tap opens the place on the map; a long press jumps
// to the message.
Item {
    id: root

    property LiveLocationBannerModel model: null
    readonly property int count: model ? model.count : 0
    // What a row reads in the moment between the rows shrinking and its item going.
    readonly property var emptyRow: ({ messageId: "", own: false, title: "", lat: 0, lng: 0, showsRemaining: false, remaining: null, status: "" })

    objectName: "liveLocationBanner"
    visible: count > 0
    implicitHeight: count > 0 ? column.height : 0

    Column {
        id: column

        x: 10
        width: root.width - 20
        spacing: 6

        // By count, so a row that only moved (a new position, a new name)
        // keeps its item and a press on Stop is not lost to a rebuilt row.
        Repeater {
            model: root.count

            delegate: Rectangle {
                id: row

                required property int index
                readonly property var modelData: root.model && index < root.model.rows.length ? root.model.rows[index] : root.emptyRow

                objectName: "liveLocationRow" + index
                width: column.width
                height: 62
                radius: 16
                color: "#FCFAFF"
                border.color: Qt.rgba(0.898, 0.224, 0.208, 0.35)
                border.width: 1

                // The ring: red to lilac, a thin white ring, the map inside.
                Rectangle {
                    id: ring

                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 46
                    height: 46
                    radius: 23
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#E53935" }
                        GradientStop { position: 1; color: "#B39DDB" }
                    }

                    Rectangle {
                        anchors.centerIn: parent
                        width: 43
                        height: 43
                        radius: 21.5
                        color: "white"
                    }

                    StaticLocationMap {
                        objectName: "liveLocationThumb"
                        anchors.centerIn: parent
                        width: 41
                        height: 41
                        circular: true
                        showPin: false
                        zoom: 14
                        latitude: row.modelData.lat
                        longitude: row.modelData.lng
                    }
                }

                Column {
                    anchors {
                        left: ring.right; leftMargin: 10
                        right: trailing.left; rightMargin: 8
                        verticalCenter: parent.verticalCenter
                    }
                    spacing: 3

                    Row {
                        width: parent.width
                        spacing: 6

                        LiveLocationPulseDot {
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "liveLocationTitle"
                            width: parent.width - 15
                            textFormat: Text.PlainText
                            text: row.modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.bold: true
                            color: Theme.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    Row {
                        leftPadding: 15
                        spacing: 4

                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "schedule"
                            size: 13
                            color: Theme.onSurfaceVariant
                        }
                        LiveLocationRemainingLabel {
                            objectName: "liveLocationRemaining"
                            visible: row.modelData.showsRemaining
                            remaining: row.modelData.remaining
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                        Text {
                            objectName: "liveLocationStatus"
                            visible: !row.modelData.showsRemaining
                            textFormat: Text.PlainText
                            text: row.modelData.status
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.model.open(row.modelData.messageId)
                    onPressAndHold: root.model.jump(row.modelData.messageId)
                }

                Item {
                    id: trailing

                    anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                    width: row.modelData.own ? stopChip.width : 20
                    height: 28

                    Rectangle {
                        id: stopChip

                        objectName: "liveLocationStop"
                        visible: row.modelData.own
                        anchors.verticalCenter: parent.verticalCenter
                        width: stopLabel.implicitWidth + 20
                        height: 28
                        radius: 14
                        color: Qt.rgba(0.898, 0.224, 0.208, 0.10)

                        Text {
                            id: stopLabel

                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: root.model ? root.model.stopText : ""
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.bold: true
                            color: "#E53935"
                        }

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.model.stop(row.modelData.messageId)
                        }
                    }

                    AppIcon {
                        visible: !row.modelData.own
                        anchors.centerIn: parent
                        name: "chevron_right"
                        size: 20
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
