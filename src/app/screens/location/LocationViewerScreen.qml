pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A shared place on a full-screen map: its red pin, the user's blue dot when
// the device tells where it is, the map buttons along the top and the card
// with the label and the coordinates at the bottom.
Item {
    id: root
    required property LocationViewerScreenModel model
    property AppNavigator navigator
    readonly property string title: ""
    readonly property var texts: root.model.texts

    objectName: "locationViewerScreen"
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    function close() {
        if (root.navigator) root.navigator.popAppRoute();
        else root.model.close();
    }
    function centerOnMe() {
        if (root.model.hasOwnPosition) map.moveTo(root.model.ownLat, root.model.ownLng, 16);
    }
    function centerOnShared() {
        map.moveTo(root.model.lat, root.model.lng, map.zoom);
    }
    function fitBoth() {
        if (!root.model.hasOwnPosition) {
            map.moveTo(root.model.lat, root.model.lng, 15);
            return;
        }
        map.fitPoints([{ lat: root.model.lat, lng: root.model.lng },
                       { lat: root.model.ownLat, lng: root.model.ownLng }], 72, map.maxZoom, map.maxZoom);
    }

    Rectangle {
        anchors.fill: parent
        color: "#E0E0E0"
    }

    TileMapItem {
        id: map
        objectName: "locationMap"
        anchors.fill: parent
        centerLat: root.model.lat
        centerLng: root.model.lng
        zoom: 15
        minZoom: 3
        maxZoom: 19
        rasterLayers: root.model.rasterLayers
        circles: root.model.circles

        TileMapMarker {
            objectName: "locationOwnMarker"
            map: map
            visible: root.model.hasOwnPosition
            lat: root.model.ownLat
            lng: root.model.ownLng
            width: 20
            height: 20
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "white"
                border.color: "#33000000"
                Rectangle {
                    anchors.centerIn: parent
                    width: 14
                    height: 14
                    radius: 7
                    color: "#1E88E5"
                }
            }
        }
        TileMapMarker {
            objectName: "locationSharedPin"
            map: map
            lat: root.model.lat
            lng: root.model.lng
            width: 44
            height: 44
            // The pin's tip stands on the point.
            anchorY: 0.9
            AppIcon {
                anchors.fill: parent
                name: "place_filled"
                size: 44
                color: "#E53935"
            }
        }
    }

    Item {
        id: buttons
        objectName: "locationButtons"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        height: 44
        LocationMapFab {
            objectName: "locationClose"
            anchors.left: parent.left
            icon: "close"
            tooltip: root.texts.close
            onPressed: root.close()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            LocationMapFab {
                objectName: "locationStyle"
                icon: root.model.satellite ? "map" : "satellite_alt"
                tooltip: root.model.satellite ? root.texts.standard : root.texts.satellite
                onPressed: root.model.toggleStyle()
            }
            LocationMapFab {
                objectName: "locationCenterOnMe"
                visible: root.model.hasOwnPosition
                icon: "gps_fixed"
                tooltip: root.texts.centerOnMe
                onPressed: root.centerOnMe()
            }
            LocationMapFab {
                objectName: "locationCenterOnShared"
                icon: "place"
                tooltip: root.texts.centerOnShared
                onPressed: root.centerOnShared()
            }
            LocationMapFab {
                objectName: "locationShowBoth"
                icon: "fit_screen"
                tooltip: root.texts.showBoth
                onPressed: root.fitBoth()
            }
        }
    }

    Rectangle {
        objectName: "locationCard"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        height: card.implicitHeight + 28
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.94)
        border.color: "#1F000000"

        Column {
            id: card
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
            spacing: 4
            Text {
                objectName: "locationLabel"
                width: parent.width
                text: root.model.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#1C1C1E"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "locationCoordinates"
                text: root.model.coordinates
                textFormat: Text.PlainText
                color: "#6B6B70"
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Text {
                objectName: "locationAccuracy"
                visible: root.model.accuracyLine !== ""
                text: root.model.accuracyLine
                textFormat: Text.PlainText
                color: "#6B6B70"
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Text {
                objectName: "locationBlueDot"
                visible: root.model.hasOwnPosition
                text: root.texts.blueDot
                textFormat: Text.PlainText
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
