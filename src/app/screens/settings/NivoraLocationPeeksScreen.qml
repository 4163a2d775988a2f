import QtQuick
import Quillo

// The persona's past looks at the user's place: loading, the error with
// Retry, or the explanation followed by one card per look (or the empty text).
Rectangle {
    id: root
    required property NivoraLocationPeeksScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "nivoraPeeksScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.texts.title
        navigator: root.navigator
        clearVisible: true
        clearIcon: "refresh"
        clearTooltip: root.model.texts.refresh
        clearEnabled: !root.model.loading
        onClearRequested: root.model.load()
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }

        AppLoader {
            objectName: "nivoraPeeksLoader"
            anchors.centerIn: parent
            size: 36
            spectacular: true
            visible: root.model.loading
        }

        Column {
            objectName: "nivoraPeeksError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 16
            visible: !root.model.loading && root.model.errorText.length > 0
            Text {
                textFormat: Text.PlainText
                objectName: "nivoraPeeksErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.model.errorText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            AppButton {
                objectName: "nivoraPeeksRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model.texts.retry
                onClicked: root.model.load()
            }
        }

        // The header and the rows resolve `list` and `root` through the
        // page's context, which the linter cannot follow into them.
        // qmllint disable unqualified
        ListView {
            id: list
            objectName: "nivoraPeeksList"
            anchors.fill: parent
            visible: !root.model.loading && root.model.errorText.length === 0
            clip: true
            topMargin: 12
            bottomMargin: 32
            model: root.model.peeks
            header: Item {
                width: list.width
                height: intro.implicitHeight + 14
                Text {
                    id: intro
                    textFormat: Text.PlainText
                    objectName: "nivoraPeeksIntro"
                    x: 16
                    width: parent.width - 32
                    wrapMode: Text.Wrap
                    text: root.model.texts.intro
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
            delegate: NivoraPeekTile {
                required property string place
                required property string purpose
                required property string icon
                required property color pastel
                required property string when
                x: 16
                width: list.width - 32
                placeText: place
                purposeText: purpose
                iconName: icon
                tileColor: pastel
                whenText: when
            }
        }
        // qmllint enable unqualified

        Text {
            textFormat: Text.PlainText
            objectName: "nivoraPeeksEmpty"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: root.model.empty
            text: root.model.texts.empty
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }
}
