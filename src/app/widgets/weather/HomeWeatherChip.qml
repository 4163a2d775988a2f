import QtQuick
import Quillo

// The weather chip of the home's header: the condition's icon, the rounded
// temperature, the feels-like line, the place and the condition. No room at
// all until the weather service has weather to show; a click opens the
// weather page.
Item {
    id: root
    readonly property HomeWeatherChipModel chip: App.weatherChip
    readonly property bool shown: root.chip !== null && root.chip.shown

    objectName: "homeWeatherChip"
    visible: root.shown
    implicitWidth: root.shown ? body.implicitWidth + 16 : 0
    implicitHeight: root.shown ? body.implicitHeight + 10 : 0
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: root.shown

    Accessible.role: Accessible.Button
    Accessible.name: root.shown ? root.chip.accessibleName : ""
    Accessible.onPressAction: root.chip.open()
    Keys.onReturnPressed: root.chip.open()
    Keys.onSpacePressed: root.chip.open()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: area.pressed ? "#EDE9FE" : (area.containsMouse || root.activeFocus ? "#F5F3FF" : "transparent")
        border.width: root.activeFocus ? 1 : 0
        border.color: "#C4B5FD"
    }

    Row {
        id: body
        x: 8
        y: 5
        spacing: 8
        Item {
            width: 28
            height: 23
            AppIcon {
                objectName: "homeWeatherIcon"
                anchors.centerIn: parent
                name: root.shown ? root.chip.icon : ""
                size: 28
                color: root.shown ? root.chip.iconColor : "transparent"
            }
        }
        Column {
            Text {
                textFormat: Text.PlainText
                objectName: "homeWeatherTemperature"
                text: root.shown ? root.chip.temperature : ""
                color: "#1F2937"
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.4
            }
            Text {
                textFormat: Text.PlainText
                objectName: "homeWeatherFeels"
                text: root.shown ? root.chip.feelsLike : ""
                color: "#9A93B5"
                font.family: Theme.fontFamily
                font.pixelSize: 10
            }
            Text {
                textFormat: Text.PlainText
                objectName: "homeWeatherPlace"
                visible: root.shown && root.chip.place.length > 0
                width: Math.min(implicitWidth, 160)
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.shown ? root.chip.place : ""
                color: "#6B6390"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "homeWeatherLabel"
                text: root.shown ? root.chip.label : ""
                color: "#6B6390"
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.shown
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chip.open()
    }
}
