import QtQuick
import QtQuick.Layouts
import Quillo

// The Home tab: the offline strip over one main panel, which shows the empty
// home or the selected conversation or module (a fresh chat screen for each
// conversation).
Item {
    id: root
    required property HomeScreenModel home

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OfflineBanner {
            Layout.fillWidth: true
            // The chat's rows run up under its translucent header and past
            // the panel's top edge: the strip stays above them.
            z: 1
            // An ended session is no passing loss of connection: it is said
            // at once, with the way back to the sign-in screen.
            shown: App.sessionEnded || App.offlineBanner.shown
            text: App.sessionEnded ? App.texts.sessionEnded : App.texts.offline
            actionText: App.sessionEnded ? App.texts.signInAgain : ""
            onActionTriggered: App.signInAgain()
        }

        Loader {
            id: panel
            objectName: "homePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // A new id is a new key: the previous screen goes, a fresh one comes.
            property var key: root.home.selectedId
            onKeyChanged: panel.reload()
            Component.onCompleted: panel.reload()
            function reload() {
                panel.sourceComponent = undefined;
                switch (root.home.panelKind) {
                case "mediabank": panel.sourceComponent = mediaBank; break;
                case "notes": panel.sourceComponent = notes; break;
                case "board": panel.sourceComponent = board; break;
                case "chat": panel.sourceComponent = chat; break;
                default: panel.sourceComponent = emptyHome; break;
                }
            }
        }
    }

    // The panel loader switches among these by assignment, which a bound
    // component refuses; their lookups of `root` resolve through this file's
    // context at run time, which the linter cannot follow.
    // qmllint disable unqualified
    Component {
        id: emptyHome
        DesktopEmptyHome { home: root.home }
    }
    Component {
        id: chat
        ChatScreen {
            conversationId: root.home.selectedId
            embedded: true
            onCloseRequested: root.home.selectConversation(null)
        }
    }
    Component {
        id: mediaBank
        MediaBankScreen {
            embedded: true
            onCloseRequested: root.home.selectConversation(null)
        }
    }
    Component {
        id: notes
        NotesScreen {
            embedded: true
            onCloseRequested: root.home.selectConversation(null)
        }
    }
    Component {
        id: board
        BoardScreen {
            embedded: true
            onCloseRequested: root.home.selectConversation(null)
        }
    }
    // qmllint enable unqualified
}
