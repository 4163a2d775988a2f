import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The assistant's reading of the panel: a spinner while it loads, the
// failure with Retry, the pending note, the reading itself, or the note that
// there is none yet.
Rectangle {
    id: root
    required property KittenBloodTestScreenModel model
    readonly property string shown: root.model.interpretationState
    // A map from the model: read as a plain object.
    readonly property var texts: root.model.texts

    objectName: "kittenBloodInterpretation"
    implicitHeight: column.height + 32
    height: implicitHeight
    radius: 14
    color: "white"
    border.width: 1
    border.color: Qt.rgba(root.model.accent.r, root.model.accent.g, root.model.accent.b, 0.35)

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "auto_awesome"
                size: 18
                color: root.model.accent
            }
            Text {
                objectName: "kittenBloodInterpretationTitle"
                width: parent.width - 26
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: root.texts.interpretationTitle
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: "#1F2937"
            }
        }
        BusyIndicator {
            objectName: "kittenBloodInterpretationSpinner"
            visible: root.shown === "loading"
            running: visible
            width: 22
            height: 22
        }
        Text {
            objectName: "kittenBloodInterpretationLabel"
            visible: root.shown === "text"
            textFormat: Text.PlainText
            text: root.texts.reportBy
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
            color: root.model.accent
        }
        Text {
            objectName: "kittenBloodInterpretationText"
            visible: root.shown !== "loading"
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.model.interpretationText
            lineHeight: root.shown === "text" ? 1.55 : 1.3
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.italic: root.shown === "pending" || root.shown === "missing"
            color: root.shown === "text" ? "#1F2937" : "#6B7280"
        }
        AppButton {
            objectName: "kittenBloodInterpretationRetry"
            visible: root.shown === "error"
            kind: "outlined"
            text: root.texts.retry
            onClicked: root.model.retryInterpretation()
        }
    }
}
