import QtQuick

// The home card of a pending app update; takes no room until the update
// service reports one.
Item {
    objectName: "appUpdateHomeCard"
    implicitHeight: 0
}
