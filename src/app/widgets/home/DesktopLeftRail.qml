import QtQuick
import Quillo

// The home's left rail, from the window's top to its bottom: the identity
// (a drag area like the title strip), the avatar list in a layer of its own
// (scrolling it does not redraw the rest), and the footer.
Rectangle {
    id: leftRail
    required property DesktopLeftRailModel model
    required property DesktopChromeState chromeState
    property var selectedId: null
    signal select(var id)

    objectName: "desktopLeftRail"
    width: 110
    color: "#F7F5FF"

    Item {
        id: identity
        objectName: "railIdentity"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40

        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, identity.width - 12)
            spacing: 4
            AppIdentityIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 15
                iconAsset: App.identityIcon
            }
            Text {
                textFormat: Text.PlainText
                objectName: "railIdentityName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, identity.width - 12 - 19)
                text: App.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#5B5378"
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }

        WindowDragArea {
            objectName: "railDragArea"
            anchors.fill: parent
            chromeState: leftRail.chromeState
        }
    }

    ChatAvatarRailBody {
        anchors { left: parent.left; right: parent.right; top: identity.bottom; bottom: footer.top }
        model: leftRail.model.body
        selectedId: leftRail.selectedId
        onSelect: (id) => leftRail.select(id)
        layer.enabled: true
    }

    DesktopRailFooter {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        rail: leftRail.model
        selectedId: leftRail.selectedId
        onSelect: (id) => leftRail.select(id)
    }

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.5)
    }
}
