import QtQuick

// The pets' latest weight changes; takes no room until the pet-health
// service provides them.
Item {
    objectName: "kittenWeightDiffCard"
    implicitHeight: 0
}
