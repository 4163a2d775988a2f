import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Sign-in and first-administrator screen. All state and texts come from the
// model; this file only lays them out.
Rectangle {
    id: root
    required property SetupScreenModel model
    readonly property bool credentialStage: model.stage === SetupScreenModel.Register
                                            || model.stage === SetupScreenModel.Login

    objectName: "setupScreen"
    color: Theme.pageBackground
    Component.onCompleted: root.model.start()

    // A soft wash of the brand colours behind the card.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#EEF4FF" }
            GradientStop { position: 0.45; color: Theme.pageBackground }
            GradientStop { position: 1.0; color: "#F8F1FD" }
        }
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top }
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(420, scroller.width - 64)
            x: (scroller.width - width) / 2
            y: Math.max(32, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 0

            AppBrandBubbleIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 72
            }
            Item { width: 1; height: 22 }
            Text {
                textFormat: Text.PlainText
                objectName: "productName"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.productName
                color: Theme.appBarForeground
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headlineSize
                font.weight: Font.Bold
                font.letterSpacing: -0.5
            }
            Item { width: 1; height: 6 }
            Text {
                textFormat: Text.PlainText
                objectName: "tagline"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.model.tagline
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 32 }

            SetupStatusPanel {
                width: parent.width
                model: root.model
                visible: !root.credentialStage
            }
            Item {
                width: parent.width
                height: card.height
                visible: root.credentialStage

                // A soft lilac shadow under the card, stacked in layers.
                Repeater {
                    model: [{ spread: 14, dy: 12, alpha: 0.014 }, { spread: 10, dy: 10, alpha: 0.02 },
                            { spread: 6, dy: 7, alpha: 0.028 }, { spread: 3, dy: 4, alpha: 0.035 },
                            { spread: 1, dy: 2, alpha: 0.045 }]
                    Rectangle {
                        required property var modelData
                        x: -modelData.spread
                        y: modelData.dy - modelData.spread
                        width: parent.width + 2 * modelData.spread
                        height: parent.height + 2 * modelData.spread
                        radius: Theme.cardRadius + modelData.spread
                        color: Qt.rgba(0.49, 0.44, 0.94, modelData.alpha)
                    }
                }
                SetupCredentialsCard {
                    id: card
                    width: parent.width
                    model: root.model
                    visible: root.credentialStage
                }
            }

            Item { width: 1; height: errorLabel.visible ? 16 : 0 }
            Text {
                textFormat: Text.PlainText
                id: errorLabel
                objectName: "errorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: root.model.errorText.length > 0
                text: root.model.errorText
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.labelSize
                wrapMode: Text.Wrap
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        id: footer
        objectName: "footer"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
        text: root.model.footerText
        color: Theme.muted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.smallSize
    }
}
