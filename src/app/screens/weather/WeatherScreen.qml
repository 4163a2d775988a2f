pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The weather page: an animated cartoon scene with falling weather behind a
// column of cards (the current weather, the next hour, the rest of today and
// the coming days). Loading until the push transition is over, then the
// cards fade in; the location message with Retry when there is no weather.
// Pulling the column down asks for fresh weather. Nothing moves while the
// page is covered or the app is in the background.
Rectangle {
    id: root
    required property WeatherScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.title
    readonly property bool animate: root.model.animationsAllowed
    // The entrance, 0 to 1 over 1.2 s (ease-out cubic); every card follows it.
    property real entrance: 0
    readonly property bool fadeStarted: root.model.fadeStarted

    readonly property AppRouteShell routeShell: {
        let p = root.parent;
        while (p && p.objectName !== "appRouteShell")
            p = p.parent;
        return p ? p as AppRouteShell : null;
    }
    readonly property bool routeEntered: root.routeShell === null || root.routeShell.entered

    objectName: "weatherScreen"
    color: "black"
    focus: true

    function syncPause(animation) {
        if (!animation.running)
            return;
        if (root.animate)
            animation.resume();
        else
            animation.pause();
    }

    onRouteEnteredChanged: if (root.routeEntered) root.model.markEntered()
    Component.onCompleted: if (root.routeEntered) root.model.markEntered()
    onAnimateChanged: root.syncPause(fade)
    onFadeStartedChanged: {
        fade.stop();
        root.entrance = 0;
        if (!root.fadeStarted)
            return;
        fade.start();
        root.syncPause(fade);
    }

    NumberAnimation {
        id: fade
        target: root
        property: "entrance"
        from: 0
        to: 1
        duration: 1200
        easing.type: Easing.OutCubic
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    WeatherFrameClock {
        id: frames
        running: root.animate && root.model.view === "data"
    }

    WeatherLoadingView {
        objectName: "weatherLoading"
        anchors.fill: parent
        visible: root.model.view === "loading"
        animate: root.animate && visible
    }

    WeatherErrorView {
        objectName: "weatherError"
        anchors.fill: parent
        visible: root.model.view === "error"
        message: root.model.errorMessage
        retryText: root.model.retryText
        busy: root.model.refreshing
        onRetry: root.model.refresh()
    }

    Item {
        id: data
        objectName: "weatherData"
        anchors.fill: parent
        visible: root.model.view === "data"

        CartoonBackground {
            objectName: "weatherScene"
            anchors.fill: parent
            clock: frames
            countryCode: root.model.countryCode
            condition: root.model.condition
            isDay: root.model.isDay
        }
        WeatherEffectOverlay {
            objectName: "weatherEffects"
            anchors.fill: parent
            clock: frames
            condition: root.model.effectCondition
            intensity: root.model.intensity
        }

        QuilloRefreshIndicator {
            id: refresher
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 56; bottom: parent.bottom }
            flickable: column
            darkBackground: true
            onRefreshRequested: root.model.refresh()

            Flickable {
                id: column
                objectName: "weatherColumn"
                anchors.fill: parent
                contentHeight: Math.max(cards.implicitHeight, column.height + 1)
                boundsBehavior: Flickable.DragAndOvershootBounds
                clip: true

                Column {
                    id: cards
                    width: Math.min(column.width - 32, 620)
                    x: (column.width - cards.width) / 2

                    CurrentWeatherCard {
                        width: cards.width
                        model: root.model
                        clock: frames
                        entrance: root.entrance
                        animate: root.animate
                    }
                    QuarterHourlyForecastRow {
                        width: cards.width
                        slots: root.model.quarterSlots
                        title: root.model.nextHourTitle
                        entrance: root.entrance
                    }
                    HourlyTemperatureLineChart {
                        width: cards.width
                        points: root.model.chartPoints
                        title: root.model.laterTodayTitle
                        entrance: root.entrance
                    }
                    Item { width: 1; height: 20 }
                    DailyForecastList {
                        width: cards.width
                        days: root.model.days
                        title: root.model.forecastTitle
                        entrance: root.entrance
                    }
                    Item { width: 1; height: 32 }
                }
            }
        }
    }

    // The top bar: transparent over the scene.
    Item {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        AppIconButton {
            id: back
            objectName: "weatherBack"
            visible: root.navigator !== null && root.navigator.canPop
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            iconColor: "white"
            onClicked: root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "weatherTitle"
            anchors { left: back.visible ? back.right : parent.left; leftMargin: back.visible ? 8 : 16; verticalCenter: parent.verticalCenter }
            text: root.model.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: "white"
        }
    }
}
