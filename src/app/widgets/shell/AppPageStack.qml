import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Shows the navigator's routes as a page stack. Each page gets its model (from
// the page registry) as `model`, and `navigator`; the page item then owns the
// model, so it lives through the pop transition and goes with the page.
// Every page is framed by the route shell (a desktop frame without rail),
// except the kinds that draw their own frame.
StackView {
    id: stack
    required property AppNavigator navigator
    property var selfFramedKinds: []

    function pageProperties(route) {
        let properties = { navigator: stack.navigator };
        if (route.model)
            properties.model = route.model;
        return properties;
    }
    function adopt(route, item) {
        if (item && route.model)
            stack.navigator.adoptModel(route.routeId, item);
        return item;
    }
    function framed(route) {
        if (stack.selfFramedKinds.indexOf(route.kind) >= 0)
            return { url: route.url, properties: stack.pageProperties(route) };
        return {
            url: Qt.resolvedUrl("AppRouteShell.qml"),
            properties: { pageUrl: route.url, pageProperties: stack.pageProperties(route) }
        };
    }
    function open(route, operation) {
        const page = stack.framed(route);
        return stack.adopt(route, stack.push(page.url, page.properties, operation));
    }

    objectName: "appPageStack"
    focus: true

    Component.onCompleted: {
        for (let i = 0; i < navigator.routeCount(); ++i)
            stack.open(navigator.routeAt(i), StackView.Immediate);
    }

    Connections {
        target: stack.navigator
        function onRoutePushed(route) { stack.open(route, StackView.PushTransition); }
        function onRoutePopped(routeId) { stack.pop(); }
        function onTopReplaced(route) {
            const page = stack.framed(route);
            stack.adopt(route, stack.replace(stack.currentItem, page.url, page.properties,
                                             StackView.ReplaceTransition));
        }
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: stack.navigator.canPop
        onActivated: stack.navigator.popAppRoute()
    }

    // The zoom transition of the theme.
    pushEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.94; to: 1; duration: 260; easing.type: Easing.OutCubic }
        }
    }
    pushExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 1; to: 1.04; duration: 260; easing.type: Easing.OutCubic }
        }
    }
    popEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 1.04; to: 1; duration: 260; easing.type: Easing.OutCubic }
        }
    }
    popExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 1; to: 0.94; duration: 260; easing.type: Easing.OutCubic }
        }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
