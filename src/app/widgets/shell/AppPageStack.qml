import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Shows the navigator's routes as a page stack. Each page gets the properties
// navigator, pageKind, routeName, routeId and pageArgs; the first route shows
// `rootPage` when one is given.
StackView {
    id: stack
    required property AppNavigator navigator
    property Component rootPage: null

    function pageProperties(route) {
        return {
            navigator: stack.navigator,
            pageKind: route.kind,
            routeName: route.routeName,
            routeId: route.routeId,
            pageArgs: route.args
        };
    }
    function open(route, operation) {
        if (route.routeName === "/" && stack.rootPage !== null)
            return stack.push(stack.rootPage, {}, operation);
        return stack.push(route.url, stack.pageProperties(route), operation);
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
            stack.replace(stack.currentItem, route.url, stack.pageProperties(route),
                          StackView.ReplaceTransition);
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
