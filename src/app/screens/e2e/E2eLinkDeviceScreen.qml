import QtQuick
import QtQuick.Dialogs
import Quillo

// Moves the encryption identity between two devices of one user: the show
// side displays the code and its PIN, the link side reads a code from the
// personal vault or an image file and asks for the PIN.
Rectangle {
    id: root
    required property E2eLinkDeviceScreenModel model
    property AppNavigator navigator
    readonly property string title: model.titleText

    objectName: "linkDeviceScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground

        AppIconButton {
            id: back
            objectName: "linkDeviceBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "linkDeviceTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
    }

    E2eSegments {
        id: segments
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; margins: 20 }
        showText: root.model.showSegmentText
        linkText: root.model.linkSegmentText
        showSelected: root.model.showSide
        onChoose: (show) => root.model.showSide = show
    }

    Item {
        id: sides
        anchors {
            left: parent.left; right: parent.right; top: segments.bottom; bottom: parent.bottom
            leftMargin: 20; rightMargin: 20; topMargin: 20; bottomMargin: 20
        }
        E2eShowSide {
            anchors.fill: parent
            visible: root.model.showSide
            model: root.model
        }
        E2eLinkSide {
            anchors.fill: parent
            visible: !root.model.showSide
            model: root.model
        }
    }

    E2ePinDialog {
        id: pinDialog
        model: root.model
        windowWidth: root.width
    }

    FileDialog {
        id: imagePicker
        nameFilters: [root.model.imageFilterText]
        onAccepted: root.model.imagePicked(selectedFile)
        onRejected: root.model.imagePickCancelled()
    }

    Connections {
        target: root.model
        function onPickImageRequested() { imagePicker.open() }
    }
}
