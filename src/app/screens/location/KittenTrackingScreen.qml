pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The live map of the household's cats: the map with the garden, the zones
// and the cats' pins, and the buttons that frame the cats, go home and
// switch between the satellite and the street map.
Rectangle {
    id: root
    required property KittenTrackingScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    property bool framed: false

    objectName: "kittenTrackingScreen"
    color: Theme.pageBackground

    Component.onCompleted: startTimer.start()
    // The watch tier, the zones, the pets and the timers start after the
    // first frame, as the map itself does.
    Timer {
        id: startTimer
        interval: 0
        onTriggered: root.model.start()
    }
    Connections {
        target: root.model
        function onFrameRequested() { frameAgain.restart(); }
    }
    Timer {
        id: frameAgain
        interval: 0
        onTriggered: if (root.model.mapActive && kittenMap.width > 0) root.frameKittens()
    }

    function frameKittens() {
        kittenMap.applyFit(root.model.kittensFit(kittenMap.width, kittenMap.height, kittenMap.bearing));
    }

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        z: 1
        AppIconButton {
            id: back
            objectName: "kittenTrackingBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "kittenTrackingTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        // The history and the zone editors; the editors show everyone the
        // zones and give only the founder their editing controls.
        Row {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 2
            Repeater {
                model: [
                    { name: "kittenTrackingHistory", icon: "history", tip: root.texts.history, page: "KittenHistoryScreen" },
                    { name: "kittenTrackingHouseZone", icon: "home", tip: root.texts.houseZone, page: "KittenHouseGeofenceScreen" },
                    { name: "kittenTrackingLabelZones", icon: "sell", tip: root.texts.labelZones, page: "KittenLabelZonesScreen" },
                    { name: "kittenTrackingGeofences", icon: "shield_outline", tip: root.texts.geofences, page: "KittenGeofencesScreen" }
                ]
                delegate: AppIconButton {
                    required property var modelData
                    objectName: modelData.name
                    iconName: modelData.icon
                    iconSize: 20
                    tooltip: modelData.tip
                    onClicked: if (root.navigator) root.navigator.pushPage(modelData.page)
                }
            }
        }
    }

    // Pink, while a cat is live: who asked for it.
    Rectangle {
        id: liveBanner
        objectName: "kittenLiveBanner"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom }
        z: 1
        visible: root.model.liveBanner !== ""
        height: visible ? liveBannerText.implicitHeight + 12 : 0
        color: "#FFD6E4"
        Text {
            id: liveBannerText
            textFormat: Text.PlainText
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter;
                      leftMargin: 16; rightMargin: 16 }
            text: root.model.liveBanner
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "#AD1457"
        }
    }

    // In place of the map while another page covers it: no tiles, no timers.
    Rectangle {
        objectName: "kittenMapCovered"
        anchors { left: parent.left; right: parent.right; top: liveBanner.bottom; bottom: parent.bottom }
        visible: !root.model.mapActive
        color: "#ECEEF1"
    }

    TileMapItem {
        id: kittenMap
        objectName: "kittenMap"
        anchors { left: parent.left; right: parent.right; top: liveBanner.bottom; bottom: parent.bottom }
        visible: root.model.mapActive
        rasterLayers: root.model.mapActive ? root.model.rasterLayers : []
        polygons: root.model.zones
        polylines: root.model.trails
        // Frames the cats once the map has its size.
        onWidthChanged: if (!root.framed && width > 0 && height > 0) frameTimer.restart()
        onHeightChanged: if (!root.framed && width > 0 && height > 0) frameTimer.restart()

        Timer {
            id: frameTimer
            interval: 0
            onTriggered: {
                root.framed = true;
                root.frameKittens();
            }
        }

        Repeater {
            model: root.model.markers
            delegate: TileMapMarker {
                id: marker
                required property var modelData
                objectName: "kittenMapMarker"
                map: kittenMap
                lat: modelData.lat
                lng: modelData.lng
                anchorX: 0.5
                anchorY: 78 / 92
                width: 76
                height: 92
                z: modelData.z

                readonly property var none: ({ id: "", name: "", initial: "", photo: "",
                                               live: false, badge: "", emoji: "" })
                readonly property bool split: modelData.kind === "split"

                KittenMapMarker {
                    visible: !marker.split
                    pet: marker.split ? marker.none : marker.modelData.pet
                }
                KittenMapSplitMarker {
                    visible: marker.split
                    leftPet: marker.split ? marker.modelData.left : marker.none
                    rightPet: marker.split ? marker.modelData.right : marker.none
                    focusedPetId: root.model.focusedPetId
                }
            }
        }
    }

    KittenDailyWalkPills {
        objectName: "kittenMapWalkPills"
        anchors { left: parent.left; top: liveBanner.bottom }
        z: 1
        layout: root.model.walkPills
    }

    // While a live cat's first fix is awaited.
    Rectangle {
        id: waitingBadge
        objectName: "kittenWaitingForGps"
        anchors { horizontalCenter: parent.horizontalCenter; top: liveBanner.bottom; topMargin: 12 }
        z: 2
        visible: root.model.waitingForGps
        width: waitingText.implicitWidth + 24
        height: 30
        radius: 15
        color: "#EC407A"
        SequentialAnimation on opacity {
            running: waitingBadge.visible && root.model.mapActive
            loops: Animation.Infinite
            NumberAnimation { from: 1.0; to: 0.72; duration: 1200; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.72; to: 1.0; duration: 1200; easing.type: Easing.InOutQuad }
        }
        Text {
            id: waitingText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: root.texts.waitingForGps
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: "white"
        }
    }

    // Over the pet panel: shown while frequent refresh is on.
    Rectangle {
        id: frequentBadge
        objectName: "kittenUpdatingFrequently"
        anchors { left: parent.left; leftMargin: 10; bottom: petPanel.top; bottomMargin: 9 }
        z: 1
        opacity: root.model.frequentRefresh ? 1 : 0
        visible: opacity > 0
        enabled: root.model.frequentRefresh
        Behavior on opacity { NumberAnimation { duration: 180 } }
        width: frequentRow.implicitWidth + 20
        height: 30
        radius: 15
        color: "#FB8C00"
        Row {
            id: frequentRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "bolt"
                size: 16
                color: "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.texts.updatingFrequently
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }

    // One row per cat: a click picks the cat whose pin comes to the top.
    RoundedMediaPicture {
        id: petPanel
        objectName: "kittenPetPanel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        z: 1
        visible: root.model.petRows.length > 0
        height: petColumn.implicitHeight + 18
        topLeftRadius: 18
        topRightRadius: 18
        bottomLeftRadius: 30
        bottomRightRadius: 30
        background: Qt.rgba(1, 1, 1, 0.94)
        outline: "#1F000000"

        Column {
            id: petColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 9;
                      leftMargin: 10; rightMargin: 10 }
            Repeater {
                model: root.model.petRows
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    objectName: "kittenPetRow_" + modelData.id
                    width: petColumn.width
                    height: Math.max(40, rowLines.implicitHeight + 4)
                    radius: 10
                    color: modelData.focused ? Qt.alpha(Theme.primaryContainer, 0.45) : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title.name

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.focusPet(row.modelData.id)
                    }
                    Column {
                        id: rowLines
                        anchors { left: parent.left; leftMargin: 8; right: pill.left; rightMargin: 6;
                                  verticalCenter: parent.verticalCenter }
                        KittenTrackingPetTitleRow {
                            width: parent.width
                            height: implicitHeight
                            row: row.modelData.title
                        }
                        KittenPetZoneActivityLine {
                            width: parent.width
                            height: implicitHeight
                            line: row.modelData.zoneLine
                        }
                    }
                    KittenTrackerStatusPill {
                        id: pill
                        anchors { right: liveSwitch.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        status: row.modelData.status
                    }
                    AppSwitch {
                        id: liveSwitch
                        objectName: "kittenLiveSwitch_" + row.modelData.id
                        anchors { right: parent.right; rightMargin: 2; verticalCenter: parent.verticalCenter }
                        scale: 0.82
                        checked: row.modelData.live
                        enabled: !row.modelData.busy
                        Accessible.name: root.texts.liveSwitch + " " + row.modelData.title.name
                        // The tracking state decides: put the shown value back
                        // and ask for the new one.
                        onToggled: {
                            const wanted = checked;
                            checked = Qt.binding(() => row.modelData.live);
                            root.model.setPetLive(row.modelData.id, wanted);
                        }
                    }
                }
            }
        }
    }

    KittenMapFabStack {
        anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom;
                  bottomMargin: root.model.fabBottomInset }
        z: 1

        KittenMapFab {
            objectName: "kittenMapZones"
            icon: "shield_outline"
            label: root.texts.zones
            active: root.model.showZones
            onPressed: root.model.toggleZones()
        }
        KittenMapFab {
            objectName: "kittenMapLabels"
            icon: "sell"
            label: root.texts.labels
            active: root.model.showLabels
            onPressed: root.model.toggleLabels()
        }
        KittenMapFab {
            objectName: "kittenMapFrequentRefresh"
            icon: "bolt"
            label: root.texts.frequentRefresh
            active: root.model.frequentRefresh
            onPressed: root.model.toggleFrequentRefresh()
        }
        KittenMapFab {
            objectName: "kittenMapZoomKittens"
            icon: "pets"
            label: root.texts.zoomKittens
            onPressed: root.frameKittens()
        }
        KittenMapFab {
            objectName: "kittenMapZoomHome"
            icon: "home"
            label: root.texts.zoomHome
            onPressed: kittenMap.applyFit(root.model.homeFit(kittenMap.width, kittenMap.height, kittenMap.bearing))
        }
        KittenMapFab {
            objectName: "kittenMapStyle"
            icon: root.model.satellite ? "travel_explore" : "image"
            label: root.texts.style
            onPressed: root.model.toggleStyle()
        }
    }
}
