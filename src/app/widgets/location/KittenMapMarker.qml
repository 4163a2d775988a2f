pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// One cat's pin: the white pin with the cat's photo in its blue circle (its
// initial while there is none), the red trace running round it while the
// cat is live, and its sleep or active badge when badges are shown.
Item {
    id: root
    // { id, name, initial, photo, live, badge ("sleep", "active" or ""), emoji }
    required property var pet
    property bool showBadges: true

    width: 76
    height: 92

    MapBadgePin {
        anchors.fill: parent
    }

    KittenPetCircle {
        x: (root.width - width) / 2
        y: 5
        pet: root.pet
    }

    MapBadgeLiveTrace {
        id: trace
        objectName: "kittenMarkerTrace"
        anchors.fill: parent
        visible: root.pet.live === true

        // While it shows: not while the map is covered.
        NumberAnimation on progress {
            from: 0
            to: 1
            duration: 1500
            loops: Animation.Infinite
            running: trace.visible
        }
    }

    KittenMapSleepBadge {
        anchors { right: parent.right; rightMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.showBadges && root.pet.badge === "sleep"
    }

    KittenMapActiveBadge {
        anchors { right: parent.right; rightMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.showBadges && root.pet.badge === "active"
        emoji: root.pet.emoji
    }
}
