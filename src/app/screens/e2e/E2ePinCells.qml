import QtQuick
import Quillo

// Six boxes over an invisible field that takes the digits. The box at the
// next input position is highlighted while the field has the focus.
Item {
    id: root
    property real boxWidth: 44
    readonly property alias text: field.text
    readonly property bool typing: field.activeFocus
    signal submitted(string text)

    function clear() { field.text = "" }
    function takeFocus() { field.forceActiveFocus() }

    implicitWidth: 6 * boxWidth + 5 * 8
    implicitHeight: boxWidth * 56 / 44

    // The box at the next input position is highlighted while typing.
    Row {
        spacing: 8
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(0)
            current: root.typing && Math.min(root.text.length, 5) === 0
        }
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(1)
            current: root.typing && Math.min(root.text.length, 5) === 1
        }
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(2)
            current: root.typing && Math.min(root.text.length, 5) === 2
        }
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(3)
            current: root.typing && Math.min(root.text.length, 5) === 3
        }
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(4)
            current: root.typing && Math.min(root.text.length, 5) === 4
        }
        E2ePinBox {
            boxWidth: root.boxWidth
            digit: root.text.charAt(5)
            current: root.typing && Math.min(root.text.length, 5) === 5
        }
    }
    TextInput {
        id: field
        objectName: "pinField"
        anchors.fill: parent
        opacity: 0
        maximumLength: 6
        cursorVisible: false
        selectByMouse: false
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
        onTextChanged: if (text.length === 6) root.submitted(text)
        onAccepted: root.submitted(text)
    }
}
