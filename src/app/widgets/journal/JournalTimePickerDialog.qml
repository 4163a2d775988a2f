pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// A time picker of our own: hours and minutes on two Tumblers. OK answers
// them; Cancel or closing answers `dismissed`.
Popup {
    id: root
    property var texts: ({})
    property color accent: "#FF9800"
    property bool answered: false
    signal picked(int hour, int minute)
    signal dismissed()

    function pick(hour, minute) {
        root.answered = false;
        root.open();
        // Straight at the time: a changed current index alone has the wheels
        // spin there while the dialog opens, the hour stopping between rows.
        hours.currentIndex = hour;
        hours.positionViewAtIndex(hour, Tumbler.Center);
        minutes.currentIndex = minute;
        minutes.positionViewAtIndex(minute, Tumbler.Center);
    }

    objectName: "journalTimePicker"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 300
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onClosed: if (!root.answered) root.dismissed()

    component TimeTumbler: Tumbler {
        id: tumbler
        property color accent
        width: 72
        height: 160
        visibleItemCount: 5
        delegate: Component {
            Text {
                required property int index
                text: index < 10 ? "0" + index : String(index)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.fontFamily
                font.pixelSize: index === tumbler.currentIndex ? 24 : 18
                font.weight: index === tumbler.currentIndex ? Font.Bold : Font.Normal
                color: index === tumbler.currentIndex ? tumbler.accent : Theme.onSurfaceVariant
            }
        }
    }

    Column {
        width: root.availableWidth
        spacing: 12
        Text {
            text: root.texts.pickTime ?? ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.dialogTitle
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            TimeTumbler { id: hours; objectName: "timePickerHours"; model: 24; accent: root.accent }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            TimeTumbler { id: minutes; objectName: "timePickerMinutes"; model: 60; accent: root.accent }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "timePickerCancel"
                kind: "text"
                text: root.texts.cancel ?? ""
                onClicked: root.close()
            }
            AppButton {
                objectName: "timePickerOk"
                text: root.texts.ok ?? ""
                accent: root.accent
                onClicked: {
                    root.answered = true;
                    const h = hours.currentIndex;
                    const m = minutes.currentIndex;
                    root.close();
                    root.picked(h, m);
                }
            }
        }
    }
}
