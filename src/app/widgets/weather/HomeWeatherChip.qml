import QtQuick

// The weather chip of the home's header; takes no room until the weather
// service provides a reading.
Item {
    objectName: "homeWeatherChip"
    implicitWidth: 0
    implicitHeight: 0
}
