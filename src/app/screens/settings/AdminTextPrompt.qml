import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One question with one field, focused at once, with an optional text under
// the title. "OK" (or Enter) answers with the text as typed; "Cancel" or
// closing answers nothing (`dismissed`). The caller decides what a blank
// answer means (a password is never trimmed).
Popup {
    id: root
    property string title
    property string body
    // The field's label; the title when empty.
    property string hint
    // Typing shows as bullets.
    property bool secret: false
    property string fieldIcon: root.secret ? "lock" : "sentiment_satisfied"
    property string cancelText
    property string okText
    property bool submitted: false
    signal answered(string text)
    signal dismissed()

    // The field starts with `startText`; `hintText` and `bodyText` may be left out.
    function ask(question, hideTyping, startText, hintText, bodyText) {
        root.title = question;
        root.secret = hideTyping;
        root.hint = hintText ?? "";
        root.body = bodyText ?? "";
        root.submitted = false;
        field.text = startText ?? "";
        root.open();
    }
    function submit() {
        const text = field.text;
        root.submitted = true;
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
    onClosed: {
        field.text = "";
        if (!root.submitted) root.dismissed();
    }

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
        Text {
            textFormat: Text.PlainText
            objectName: "adminPromptBody"
            visible: root.body !== ""
            width: parent.width
            text: root.body
            wrapMode: Text.Wrap
            color: Theme.dialogContent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        AppTextField {
            id: field
            objectName: "adminPromptField"
            width: parent.width
            iconName: root.fieldIcon
            label: root.hint !== "" ? root.hint : root.title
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
