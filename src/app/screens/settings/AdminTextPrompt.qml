import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One question with one field, focused at once. "OK" (or Enter) answers
// with the text as typed; "Cancel" or closing answers nothing. The caller
// decides what a blank answer means (a password is never trimmed).
Popup {
    id: root
    property string title
    property bool secret: false
    property string cancelText
    property string okText
    signal answered(string text)

    function ask(question, hideTyping) {
        root.title = question;
        root.secret = hideTyping;
        field.text = "";
        root.open();
    }
    function submit() {
        const text = field.text;
        field.text = "";
        root.close();
        root.answered(text);
    }

    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 400
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onOpened: field.input.forceActiveFocus()
    onClosed: field.text = ""

    Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "adminPromptTitle"
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        AppTextField {
            id: field
            objectName: "adminPromptField"
            width: parent.width
            iconName: root.secret ? "lock" : "sentiment_satisfied"
            label: root.title
            echoMode: root.secret ? TextInput.Password : TextInput.Normal
            onAccepted: root.submit()
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "adminPromptCancel"
                kind: "text"
                text: root.cancelText
                onClicked: root.close()
            }
            AppButton {
                objectName: "adminPromptOk"
                text: root.okText
                onClicked: root.submit()
            }
        }
    }
}
