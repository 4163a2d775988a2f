import QtQuick

// The persona's location-peek badge; takes no room until the persona's
// location peek reports one.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
