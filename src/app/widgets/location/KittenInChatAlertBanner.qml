import QtQuick
import Quillo

// The zone alert of the moment under the chat header: a bar and a paw in
// the category's colour, the title and the text, a close mark. A tap
// anywhere on it dismisses the alert; otherwise it goes when its time is
// up. With no alert the strip slides away.
ChatHeaderExtensionPanel {
    id: root
    // {title, body, color} as ChatKittenPanelModel gives it; empty for none.
    property var alert: ({})
    readonly property bool hasAlert: holdsAlert(alert)
    signal dismissed()

    function holdsAlert(a) {
        return a !== undefined && a !== null && a.title !== undefined
    }

    objectName: "kittenAlertBanner"
    // 36 px, or what the two lines need at the user's font size.
    height: Math.max(36, lines.implicitHeight + 8)
    shown: hasAlert

    // The last alert stays drawn while the strip slides away.
    property var drawn: ({ title: "", body: "", color: "#8A7FC2" })
    onAlertChanged: if (holdsAlert(alert)) drawn = alert

    Item {
        width: root.width
        height: root.height

        Rectangle {
            objectName: "kittenAlertBar"
            width: 3
            height: parent.height
            color: root.drawn.color
        }
        AppIcon {
            id: paw
            objectName: "kittenAlertPaw"
            anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
            name: "pets"
            size: 18
            color: root.drawn.color
        }
        Column {
            id: lines
            anchors {
                left: paw.right; leftMargin: 10
                right: closeMark.left; rightMargin: 8
                verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "kittenAlertTitle"
                width: parent.width
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                lineHeight: 1.15
                text: root.drawn.title
                color: "#1A1430"
                font.pointSize: 12.5
                font.bold: true
            }
            Text {
                objectName: "kittenAlertBody"
                width: parent.width
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                lineHeight: 1.15
                text: root.drawn.body
                color: "#6B6390"
                font.pointSize: 12
            }
        }
        AppIcon {
            id: closeMark
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            name: "close"
            size: 14
            color: "#6B6390"
        }
    }
    TapHandler {
        onTapped: root.dismissed()
    }
}
