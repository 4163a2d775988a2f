import QtQuick
import Quillo

// Two cats on one spot share one pin split down the middle: the left cat's
// half of the circle, the right cat's half, a white divider, each cat's
// badge at its own top corner and each live cat's trace on its own half.
Item {
    id: root
    required property var leftPet
    required property var rightPet
    property string focusedPetId: ""
    readonly property bool leftOnTop: root.focusedPetId === root.leftPet.id
                                      && root.focusedPetId !== root.rightPet.id

    width: 76
    height: 92

    MapBadgePin {
        anchors.fill: parent
    }

    Item {
        x: 6
        y: 5
        z: root.leftOnTop ? 2 : 1
        width: 32
        height: 64
        clip: true
        KittenPetCircle {
            pet: root.leftPet
        }
    }

    Item {
        x: 38
        y: 5
        z: root.leftOnTop ? 1 : 2
        width: 32
        height: 64
        clip: true
        KittenPetCircle {
            x: -32
            pet: root.rightPet
        }
    }

    Rectangle {
        objectName: "kittenSplitDivider"
        z: 3
        x: (root.width - width) / 2
        y: 5
        width: 3
        height: 64
        color: "white"
    }

    MapBadgeLiveTrace {
        z: 4
        anchors.fill: parent
        part: MapBadgeShape.LeftHalf
        id: leftTrace
        visible: root.leftPet.live === true
        // While it shows: not while the map is covered.
        NumberAnimation on progress {
            from: 0
            to: 1
            duration: 1500
            loops: Animation.Infinite
            running: leftTrace.visible
        }
    }

    MapBadgeLiveTrace {
        z: 4
        anchors.fill: parent
        part: MapBadgeShape.RightHalf
        id: rightTrace
        visible: root.rightPet.live === true
        // While it shows: not while the map is covered.
        NumberAnimation on progress {
            from: 0
            to: 1
            duration: 1500
            loops: Animation.Infinite
            running: rightTrace.visible
        }
    }

    KittenMapSleepBadge {
        z: 5
        anchors { left: parent.left; leftMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.leftPet.badge === "sleep"
    }
    KittenMapSleepBadge {
        z: 5
        anchors { right: parent.right; rightMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.rightPet.badge === "sleep"
    }
    KittenMapActiveBadge {
        z: 5
        anchors { left: parent.left; leftMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.leftPet.badge === "active"
        emoji: root.leftPet.emoji
    }
    KittenMapActiveBadge {
        z: 5
        anchors { right: parent.right; rightMargin: -5; top: parent.top; topMargin: -3 }
        visible: root.rightPet.badge === "active"
        emoji: root.rightPet.emoji
    }
}
