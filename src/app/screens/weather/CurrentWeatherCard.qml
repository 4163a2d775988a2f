import QtQuick
import Quillo

// The current weather: the animated icon popping in, the temperature
// counting up to its value (and from the shown value to a new one), the
// condition, the feels-like line, the place and the three stat tiles.
Item {
    id: root
    required property WeatherScreenModel model
    required property WeatherFrameClock clock
    property real entrance: 0
    property bool animate: true
    readonly property real target: root.model.temperatureF
    property real shown: 0

    objectName: "currentWeatherCard"
    implicitHeight: column.implicitHeight
    opacity: root.entrance
    transform: Translate { y: (1 - root.entrance) * 0.15 * root.height }

    function syncPause(animation) {
        if (!animation.running)
            return;
        if (root.animate)
            animation.resume();
        else
            animation.pause();
    }
    function countTo(value) {
        countUp.stop();
        countUp.from = root.shown;
        countUp.to = value;
        countUp.start();
        root.syncPause(countUp);
    }

    Component.onCompleted: {
        popIn.start();
        root.syncPause(popIn);
        root.countTo(root.target);
    }
    onTargetChanged: root.countTo(root.target)
    onAnimateChanged: {
        root.syncPause(popIn);
        root.syncPause(countUp);
    }

    NumberAnimation { id: countUp; target: root; property: "shown"; duration: 1500; easing.type: Easing.OutCubic }
    NumberAnimation {
        id: popIn
        target: icon
        property: "scale"
        from: 0.8
        to: 1
        duration: 800
        easing.type: Easing.OutElastic
    }

    Column {
        id: column
        width: root.width
        Item { width: 1; height: 20 }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 130
            height: 130
            AnimatedWeatherIcon {
                id: icon
                objectName: "weatherIcon"
                anchors.centerIn: parent
                // Room for the glow around the 130 px icon.
                width: 220
                height: 220
                artSize: 130
                scale: 0.8
                clock: root.clock
                condition: root.model.condition
                isDay: root.model.isDay
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "weatherTemperature"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.degreesF(root.shown)
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 96
            font.weight: Font.Thin
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.25)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "weatherCondition"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.conditionLabel
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.weight: Font.Light
            font.letterSpacing: 1.2
        }
        Item { width: 1; height: 4 }
        Text {
            textFormat: Text.PlainText
            objectName: "weatherFeelsLike"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.feelsLine
            color: Qt.rgba(1, 1, 1, 0.75)
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }
        Item { width: 1; height: 8 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "place"
                size: 18
                color: Qt.rgba(1, 1, 1, 0.85)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "weatherPlace"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.place
                color: Qt.rgba(1, 1, 1, 0.9)
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
            }
        }
        Item { width: 1; height: 24 }
        GlassmorphicStatsRow {
            width: root.width
            stats: root.model.stats
        }
    }
}
