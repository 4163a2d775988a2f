import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quillo

// The signed-in home in its desktop frame: the left rail on the Home tab,
// the Home and Server tabs switched by the floating bottom bar, which hides
// while the Home tab's panel shows something.
DesktopChrome {
    id: frame
    required property HomeScreenModel model
    property AppNavigator navigator: App.navigator

    objectName: "homeFrame"
    leftRail: frame.model.homeTab === 0 ? rail : null

    DesktopLeftRail {
        id: rail
        visible: frame.model.homeTab === 0
        model: frame.model.rail
        chromeState: frame.windowState
        selectedId: frame.model.selectedId
        onSelect: (id) => frame.model.selectConversation(id)
    }

    Connections {
        target: frame.model
        function onDropFocus() { focusSink.forceActiveFocus(); }
    }

    Rectangle {
        objectName: "homeScreen"
        anchors.fill: parent
        color: "white"
        visible: frame.model.signedIn

        // Takes the keyboard focus from a field when the empty home shows.
        Item { id: focusSink; focus: false }

        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.bottom: frame.model.barVisible ? bar.top : parent.bottom
            anchors.bottomMargin: frame.model.barVisible ? 8 : 0
            clip: true

            WindowsHomeTab {
                id: homeTab
                objectName: "homeTabContent"
                anchors.fill: parent
                home: frame.model
                property bool current: frame.model.homeTab === 0
                visible: opacity > 0
                opacity: current ? 1 : 0
                transform: Translate { y: homeTab.current ? 0 : homeTab.height * 0.02 }
                Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
            }
            StatsScreen {
                id: statsTab
                objectName: "statsScreen"
                anchors.fill: parent
                property bool current: frame.model.homeTab === 1
                visible: opacity > 0
                opacity: current ? 1 : 0
                transform: Translate { y: statsTab.current ? 0 : statsTab.height * 0.02 }
                Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.OutCubic } }
                model: frame.model.stats
                hasBackAction: true
                onBackRequested: frame.model.selectTab(0)
                // Polls only while the tab is the one shown.
                Binding {
                    target: frame.model.stats
                    property: "active"
                    value: statsTab.current && frame.model.signedIn
                }
            }
        }

        PastelNavBar {
            id: bar
            objectName: "pastelNavBar"
            visible: frame.model.barVisible
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 12 }
            width: Math.min(parent.width - 32, 300)
            selectedIndex: frame.model.homeTab
            items: [
                { icon: "home", label: frame.model.homeTabText, color: "#7C6FF0", flex: 1, horizontalPadding: 4 },
                { icon: "insights", label: frame.model.serverTabText, color: "#7C6FF0", flex: 1, horizontalPadding: 4 }
            ]
            onSelect: (index) => frame.model.selectTab(index)
        }

        ConnectionRequestsHost {
            model: frame.model.connections
        }
    }
}
