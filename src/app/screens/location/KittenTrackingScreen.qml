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
    }

    TileMapItem {
        id: kittenMap
        objectName: "kittenMap"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        rasterLayers: root.model.rasterLayers
        polygons: root.model.zones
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
                }
            }
        }
    }

    KittenDailyWalkPills {
        objectName: "kittenMapWalkPills"
        anchors { left: parent.left; leftMargin: 4; bottom: parent.bottom; bottomMargin: 16 }
        z: 1
        layout: root.model.walkPills
    }

    KittenMapFabStack {
        anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 24 }
        z: 1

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
