import QtQuick
import Quillo

// The user's media bank. Pushed as a page (the navigator gives `model`) or
// embedded in the home's panel (`embedded`; it then makes its own model and
// asks its host to close it through `closeRequested`). Back and Escape leave
// selection mode first.
Rectangle {
    id: root
    property bool embedded: false
    property MediaBankScreenModel model: null
    signal closeRequested()

    objectName: "mediaBankScreen"
    color: Theme.pageBackground
    focus: true

    function back() {
        if (!root.model || root.model.back())
            return;
        if (root.embedded)
            root.closeRequested();
        else
            root.model.close();
    }

    Component.onCompleted: {
        if (!root.model)
            root.model = App.createPageModel("MediaBankScreen", root, { embedded: root.embedded }) as MediaBankScreenModel;
    }
    Keys.onEscapePressed: (event) => {
        event.accepted = root.embedded || (root.model?.selecting ?? false);
        if (event.accepted)
            root.back();
    }

    // The view needs its model from the start: it comes once the model is
    // there. The loaded component's lookups of `root` resolve through this
    // file's context at run time, which the linter cannot follow.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: root.model !== null
        sourceComponent: MediaBankView {
            model: root.model
            onBackRequested: root.back()
        }
    }
    // qmllint enable unqualified
}
