import QtQuick

// The time left in a live share, ticking once a minute.
Text {
    textFormat: Text.PlainText
    id: root

    property date expiresAt
    property bool compact: true
    property date now: new Date()

    readonly property int minutesLeft: Math.max(0, Math.ceil((expiresAt.getTime() - now.getTime()) / 60000))

    text: minutesLeft >= 60 ? Math.floor(minutesLeft / 60) + "h " + (minutesLeft % 60) + "m" : minutesLeft + "m"

    Timer {
        interval: 60000
        running: root.visible
        repeat: true
        onTriggered: root.now = new Date()
    }
}
