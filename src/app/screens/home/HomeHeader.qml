import QtQuick
import Quillo

// The empty home's header: the date, the greeting and the first name, the
// weather chip on the right, and the badge while capture protection is off.
Item {
    id: root
    required property WindowsHomeTabModel tab

    implicitHeight: column.implicitHeight + 28

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 6

        Item {
            width: parent.width
            height: Math.max(textBlock.implicitHeight, weather.implicitHeight)
            Column {
                id: textBlock
                width: parent.width - weather.width - 12
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "homeDate"
                    text: root.tab.dateText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.onSurfaceVariant
                }
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        objectName: "homeGreeting"
                        width: Math.min(implicitWidth, parent.width - peek.width - 8)
                        text: root.tab.greeting
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pixelSize: 17
                        font.weight: Font.Medium
                        color: "#4B5563"
                    }
                    NivoraLocationPeekBadge { id: peek }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "homeFirstName"
                    width: parent.width
                    text: root.tab.firstName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 26
                    font.weight: Font.Bold
                    color: "#1F2937"
                }
            }
            HomeWeatherChip {
                id: weather
                anchors { right: parent.right; bottom: parent.bottom }
            }
        }
        Loader {
            objectName: "homeSecurityBadge"
            active: !App.screenSecurity.inForce
            visible: active
            sourceComponent: ScreenSecurityOffBadge { security: App.screenSecurity }
        }
    }
}
