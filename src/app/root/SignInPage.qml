import QtQuick
import Quillo

// The sign-in screen with its model. A file of its own so that the root view
// loads it (and what it imports) only once the session has decided, after
// the first frame.
Item {
    id: page
    readonly property SetupScreenModel setupModel: App.createPageModel("SetupScreen", page) as SetupScreenModel
    SetupScreen {
        anchors.fill: parent
        model: page.setupModel
    }
}
