import QtQuick
import Quillo

// Draws AppToast's current toast above the page: a dark card that slides in
// at the bottom (or top) centre, slides out after its time and closes on tap.
// Only the card takes input; the rest of the window stays usable.
Item {
    id: host
    required property AppToast toast
    // 0: off its place by two card heights; 1: in place.
    property real progress: 0

    readonly property bool atTop: toast.preferTop
    readonly property string kindIcon: {
        switch (toast.kind) {
        case AppToast.Success: return "check_circle";
        case AppToast.Error: return "error";
        case AppToast.Info: return "info";
        default: return "";
        }
    }

    objectName: "appToastHost"
    z: 1000

    function restart() {
        slide.stop();
        if (!host.toast.visible) {
            host.progress = 0;
            return;
        }
        host.progress = 0;
        slide.from = 0;
        slide.to = 1;
        slide.easing.type = Easing.OutCubic;
        slide.start();
    }

    Connections {
        target: host.toast
        function onCurrentChanged() { host.restart(); }
        function onLeavingChanged() {
            if (!host.toast.leaving)
                return;
            slide.stop();
            slide.from = host.progress;
            slide.to = 0;
            slide.easing.type = Easing.InCubic;
            slide.start();
        }
    }
    Component.onCompleted: restart()

    NumberAnimation {
        id: slide
        target: host
        property: "progress"
        duration: 450
    }

    Item {
        id: card
        objectName: "toastCard"
        visible: host.toast.visible
        width: Math.min(host.width - 60, row.implicitWidth + 10)
        height: Math.max(44, row.implicitHeight + 10)
        x: (host.width - width) / 2
        y: (host.atTop ? 30 : host.height - 30 - height)
           + (host.atTop ? -2 : 2) * height * (1 - host.progress)

        Rectangle {
            // The card's shadow: black at about a quarter opacity, one pixel down.
            x: -1
            y: 0
            width: parent.width + 2
            height: parent.height + 2
            radius: 17
            color: "#42000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.dark
        }
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 5
            spacing: 0
            leftPadding: host.kindIcon.length > 0 ? 6 : 0

            AppIcon {
                objectName: "toastIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: host.kindIcon.length > 0
                name: host.kindIcon
                size: 20
            }
            Text {
                textFormat: Text.PlainText
                objectName: "toastText"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 10
                rightPadding: 10
                width: Math.min(implicitWidth, host.width - 60 - 10 - (host.kindIcon.length > 0 ? 26 : 0))
                text: host.toast.text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                lineHeight: 1.35
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: host.toast.hide()
        }
    }
}
