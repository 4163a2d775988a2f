pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The cats' tracks of the last hours: a chip per cat, the time range menu,
// the lines on the map and a card while loading, after a failure or when
// the range holds no points.
Rectangle {
    id: root
    required property KittenHistoryScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts

    objectName: "kittenHistoryScreen"
    color: Theme.pageBackground

    Component.onCompleted: startTimer.start()
    Timer {
        id: startTimer
        interval: 0
        onTriggered: root.model.start()
    }
    Connections {
        target: root.model
        function onFitRequested() { fitTimer.restart(); }
    }
    Timer {
        id: fitTimer
        interval: 0
        onTriggered: historyMap.applyFit(root.model.tracksFit(historyMap.width, historyMap.height, historyMap.bearing))
    }

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        z: 1
        AppIconButton {
            id: back
            objectName: "kittenHistoryBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "kittenHistoryTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppIconButton {
            id: windowButton
            objectName: "kittenHistoryWindow"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "schedule"
            iconSize: 20
            tooltip: root.texts.window
            onClicked: windowMenu.popup(windowButton, 0, windowButton.height)
            Menu {
                id: windowMenu
                Repeater {
                    model: root.texts.windows
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "kittenHistoryWindow_" + modelData.hours
                        text: modelData.label
                        checkable: true
                        checked: root.model.windowHours === modelData.hours
                        onTriggered: root.model.setWindowHours(modelData.hours)
                    }
                }
            }
        }
    }

    // One chip per cat; a tap shows or hides its line.
    Flickable {
        id: chipRow
        objectName: "kittenHistoryChips"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom }
        visible: root.model.chips.length > 0
        height: visible ? 48 : 0
        contentWidth: chips.implicitWidth + 24
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: chips
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: root.model.chips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "kittenHistoryChip_" + modelData.id
                    height: 34
                    width: chipContent.implicitWidth + 20
                    radius: 17
                    color: modelData.selected ? Qt.alpha(modelData.color, 0.15) : "white"
                    border.width: 1
                    border.color: modelData.selected ? modelData.color : "#EDEAF6"
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: modelData.selected
                    Accessible.name: modelData.name
                    Row {
                        id: chipContent
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            radius: 12
                            color: chip.modelData.fallback
                            Text {
                                anchors.centerIn: parent
                                textFormat: Text.PlainText
                                text: chip.modelData.initial
                                font.family: Theme.fontFamily
                                font.pixelSize: 11
                                font.bold: true
                                color: "#3A3550"
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            textFormat: Text.PlainText
                            text: chip.modelData.name
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: chip.modelData.selected ? Font.DemiBold : Font.Medium
                            color: chip.modelData.selected ? chip.modelData.color : Theme.onSurface
                        }
                    }
                    TapHandler { onTapped: root.model.togglePet(chip.modelData.id) }
                }
            }
        }
    }

    TileMapItem {
        id: historyMap
        objectName: "kittenHistoryMap"
        anchors { left: parent.left; right: parent.right; top: chipRow.bottom; bottom: parent.bottom }
        rasterLayers: root.model.rasterLayers
        polygons: root.model.zones
        polylines: root.model.lines
        minZoom: 15
        maxZoom: 22
        readonly property var homeCenter: root.model.homeCenter
        Component.onCompleted: moveTo(homeCenter.lat, homeCenter.lng, 14)
    }

    KittenDailyWalkPills {
        anchors { left: parent.left; top: chipRow.bottom; margins: 8 }
        z: 1
        layout: root.model.walkPills
    }

    Rectangle {
        objectName: "kittenHistoryLoading"
        anchors.centerIn: historyMap
        visible: root.model.loading
        width: 72
        height: 72
        radius: 28
        color: Qt.rgba(1, 1, 1, 0.92)
        BusyIndicator {
            anchors.centerIn: parent
            width: 40
            height: 40
            running: parent.visible
        }
    }

    Rectangle {
        objectName: "kittenHistoryCard"
        anchors.centerIn: historyMap
        visible: root.model.card !== ""
        width: Math.min(historyMap.width - 48, cardRow.implicitWidth + 32)
        height: cardRow.implicitHeight + 24
        radius: 24
        color: Qt.rgba(1, 1, 1, 0.88)
        Accessible.role: root.model.card === "failed" ? Accessible.Button : Accessible.StaticText
        Accessible.name: cardText.text
        Row {
            id: cardRow
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.card === "failed"
                name: "refresh"
                size: 20
                color: "#4527A0"
            }
            Text {
                id: cardText
                objectName: "kittenHistoryCardText"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.model.card === "failed" ? root.texts.failed : root.texts.empty
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#3A3550"
            }
        }
        TapHandler {
            enabled: root.model.card === "failed"
            onTapped: root.model.retry()
        }
    }

    KittenMapFabStack {
        anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 12 }
        z: 1
        KittenMapFab {
            objectName: "kittenHistoryZones"
            icon: "shield_outline"
            label: root.texts.zones
            active: root.model.showZones
            onPressed: root.model.toggleZones()
        }
        KittenMapFab {
            objectName: "kittenHistoryLabels"
            icon: "sell"
            label: root.texts.labels
            active: root.model.showLabels
            onPressed: root.model.toggleLabels()
        }
        KittenMapFab {
            objectName: "kittenHistoryStyle"
            icon: root.model.satellite ? "travel_explore" : "image"
            label: root.texts.style
            onPressed: root.model.toggleStyle()
        }
    }
}
