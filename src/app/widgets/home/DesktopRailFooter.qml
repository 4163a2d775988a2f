import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The foot of the rail: Home (the empty home), then the bug and feature
// reports and the settings, which open pages. Nothing while signed out.
Column {
    id: footer
    required property DesktopLeftRailModel rail
    property var selectedId: null
    signal select(var id)

    objectName: "desktopRailFooter"
    visible: footer.rail.signedIn
    topPadding: 4
    bottomPadding: 10

    RailItem {
        id: home
        objectName: "railHome"
        anchors.horizontalCenter: parent.horizontalCenter
        selected: footer.selectedId === null || footer.selectedId === undefined
        Accessible.name: footer.rail.homeText
        onTapped: footer.select(null)
        ToolTip.visible: home.hovered
        ToolTip.text: footer.rail.homeText
        ToolTip.delay: 500

        RailModuleAvatar { iconName: "home"; fill: "#7C6FF0"; light: true }
    }

    Item {
        width: footer.width
        height: 21
        Rectangle {
            x: 12
            y: 10
            width: parent.width - 24
            height: 1
            color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)
        }
    }

    RailActionItem {
        objectName: "railFeedback"
        anchors.horizontalCenter: parent.horizontalCenter
        tooltip: footer.rail.feedbackText
        iconName: "bug_report"
        bugText: footer.rail.openBugText
        featureText: footer.rail.openFeatureText
        onTapped: footer.rail.openFeedback()
    }

    RailActionItem {
        objectName: "railSettings"
        anchors.horizontalCenter: parent.horizontalCenter
        tooltip: footer.rail.settingsText
        iconName: "settings"
        onTapped: footer.rail.openSettings()
    }
}
