pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A question with a row of answers, the last one filled. `actions` is a list
// of { text, value }; choosing one closes the dialog and reports its value,
// closing it any other way reports nothing. An optional person is shown above
// the body.
Popup {
    id: root
    property string title
    property string body
    property var actions: []
    property var person: null
    property color confirmAccent: Theme.primary
    signal chosen(string value)

    objectName: "choiceDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }

    contentItem: Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "choiceDialogTitle"
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Column {
            width: parent.width
            spacing: 12
            UserAvatar {
                visible: root.person !== null
                anchors.horizontalCenter: parent.horizontalCenter
                user: root.person
                radius: 28
            }
            Text {
                textFormat: Text.PlainText
                objectName: "choiceDialogBody"
                width: parent.width
                text: root.body
                wrapMode: Text.Wrap
                horizontalAlignment: root.person !== null ? Text.AlignHCenter : Text.AlignLeft
                color: Theme.dialogContent
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
            }
        }
        Flow {
            anchors.right: parent.right
            spacing: 8
            layoutDirection: Qt.RightToLeft
            Repeater {
                // Right to left: the filled answer is the last one given.
                model: root.actions.slice().reverse()
                delegate: AppButton {
                    required property var modelData
                    required property int index
                    objectName: "choice_" + modelData.value
                    kind: index === 0 ? "filled" : "text"
                    accent: index === 0 ? Theme.primary : root.confirmAccent
                    text: modelData.text
                    // The answer first: closing alone counts as dismissing.
                    onClicked: {
                        root.chosen(modelData.value)
                        root.close()
                    }
                }
            }
        }
    }
}
