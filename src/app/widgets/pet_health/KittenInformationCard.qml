import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo
// The components below are made by loaders of other files and reach this
// file's ids, which qmllint cannot follow (bound components may not be
// made outside their own file).
// qmllint disable unqualified

// The kitten's photo, profile, the administrator's identity numbers (masked
// until Show) and the last weight with its change, under a glow of the
// kitten's colour and its sex symbol in the top-right corner.
KelvixSurfaceCard {
    id: root
    readonly property var lastWeightData: root.model.lastWeight
    required property KittenInformationCardModel model
    readonly property color accent: root.model.accent

    objectName: "kittenInformationCard"
    spacing: 12
    Component.onCompleted: root.model.attach(root)

    decoration: Item {
        RadialGradient {
            x: parent.width - 260
            y: -260
            width: 520
            height: 520
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.58) }
                GradientStop { position: 0.28 * 0.5; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.38) }
                GradientStop { position: 0.55 * 0.5; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.16) }
                GradientStop { position: 0.5; color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0) }
            }
        }
        AppIcon {
            objectName: "kittenInformationSexSymbol"
            visible: root.model.sexSymbol.length > 0
            x: parent.width - 156 + 24
            y: -24
            name: root.model.sexSymbol
            size: 156
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.28)
        }
    }

    Row {
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "first_aid_kit"
            size: 18
            color: root.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.model.header
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "#424242"
        }
    }
    KittenHealthAvatar {
        objectName: "kittenInformationAvatar"
        anchors.horizontalCenter: parent.horizontalCenter
        size: 128
        radius: 16
        photoUrl: root.model.photoUrl
        initial: root.model.initial
    }
    Column {
        width: parent.width
        Repeater {
            model: root.model.rows
            KittenInfoRow {
                required property var modelData
                required property int index
                width: parent.width
                divided: index > 0
                label: modelData.label
                value: modelData.value
            }
        }
        Repeater {
            model: root.model.sensitiveRows
            KittenSensitiveRow {
                required property var modelData
                width: parent.width
                row: modelData
                onToggled: modelData.kind === "microchip" ? root.model.toggleMicrochip()
                                                          : root.model.togglePassport()
            }
        }
    }
    KittenLastWeightPanel {
        width: parent.width
        visible: root.lastWeightData.grams !== undefined
        panel: root.model.lastWeight
    }
}
