import QtQuick
import QtQuick.Controls
import Quillo

// The composer's framed text field. Every edit by the user goes to the model
// before it stands: Backspace, Delete, cut, paste, Enter, typing over a
// selection and the format shortcuts through `handleKey`, anything else
// through `userEdited`; the model's value then comes back into the field.
Rectangle {
    id: frame
    required property ComposerModel model
    property alias field: area
    // Pushing the model's value into the field; reporting the field's edits.
    property bool syncing: false
    property bool reporting: false

    // At most six lines show; more scroll.
    implicitHeight: Math.min(200, Math.max(40, Math.min(flick.contentHeight, 6 * 18 + 18) + 2))
    radius: 20
    color: "white"
    border.width: 1
    border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.5)
    Behavior on color { ColorAnimation { duration: 200 } }

    function pullFromModel() {
        frame.syncing = true;
        if (area.text !== frame.model.text)
            area.text = frame.model.text;
        const base = frame.model.selectionBase;
        const extent = frame.model.selectionExtent;
        if (base >= 0 && extent >= 0 && base <= area.length && extent <= area.length) {
            area.cursorPosition = base;
            area.moveCursorSelection(extent, TextEdit.SelectCharacters);
        }
        frame.syncing = false;
    }
    function base() { return area.cursorPosition === area.selectionStart ? area.selectionEnd : area.selectionStart; }
    function reportSelection() {
        frame.reporting = true;
        frame.model.selectionMoved(frame.base(), area.cursorPosition);
        frame.reporting = false;
    }

    Component.onCompleted: pullFromModel()
    Connections {
        target: frame.model
        function onValueChanged() { if (!frame.reporting) frame.pullFromModel(); }
        function onFocusRequested() { area.forceActiveFocus(); }
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: suffixSlot.left; top: parent.top; bottom: parent.bottom; leftMargin: 14; rightMargin: 4 }
        contentWidth: width
        contentHeight: area.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        TextArea.flickable: TextArea {
            id: area
            objectName: "composerField"
            enabled: frame.model.canSend
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: frame.model.hint
            placeholderTextColor: "#ff3a3a3c"
            color: "black"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            selectByMouse: true
            topPadding: 9
            bottomPadding: 9
            leftPadding: 0
            rightPadding: 0
            background: null
            onTextChanged: {
                if (frame.syncing)
                    return;
                frame.reporting = true;
                frame.model.userEdited(area.text, frame.base(), area.cursorPosition);
                frame.reporting = false;
                if (area.text !== frame.model.text)
                    frame.pullFromModel();
            }
            onCursorPositionChanged: if (!frame.syncing) frame.reportSelection()
            onSelectionStartChanged: if (!frame.syncing) frame.reportSelection()
            Keys.onPressed: (event) => {
                frame.reportSelection();
                event.accepted = frame.model.handleKey(event.key, event.modifiers, event.text, event.isAutoRepeat);
            }
        }
    }

    Row {
        id: suffixSlot
        objectName: "composerFieldSuffix"
        anchors { right: parent.right; rightMargin: 6; bottom: parent.bottom; bottomMargin: 3 }
        visible: frame.model.canSend
        width: visible ? implicitWidth : 0
        AppIconButton {
            objectName: "composerMicButton"
            visible: frame.model.microphoneShown
            width: 34; height: 34
            iconName: "mic"
            iconColor: "#ff3a3a3c"
            onClicked: frame.model.microphoneTapped()
        }
        AppIconButton {
            objectName: "composerImageButton"
            width: 34; height: 34
            iconName: frame.model.imageButtonIcon
            iconColor: "#ff3a3a3c"
            onClicked: frame.model.imageButtonTapped()
        }
    }
}
