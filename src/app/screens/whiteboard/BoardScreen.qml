pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The shared board: a title bar, the error banner, the board's frame with its
// image layers and strokes, and the toolbar. Pushed as a page (the navigator
// gives `model`) or embedded in the home's panel (`embedded`; it then makes
// its own model and asks its host to close it through `closeRequested`).
Rectangle {
    id: root
    property bool embedded: false
    property BoardScreenModel model: null
    readonly property var hostWindow: Window.window
    readonly property var texts: root.model?.texts ?? ({})
    signal closeRequested()

    objectName: "boardScreen"
    color: "white"
    focus: true

    function syncArea() {
        if (root.model && root.hostWindow)
            root.model.setArea(area.width, area.height, root.hostWindow.width, root.hostWindow.height);
    }
    function back() {
        if (root.embedded)
            root.closeRequested();
        else
            App.navigator.popAppRoute();
    }
    function confirm(action) {
        const t = root.texts;
        confirmation.action = action;
        confirmation.title = t[action];
        confirmation.body = t[action + "Message"];
        confirmation.actions = [{ text: t.cancel, value: "no" }, { text: t.ok, value: "yes" }];
        confirmation.open();
    }

    Component.onCompleted: {
        if (!root.model)
            root.model = App.createPageModel("BoardScreen", root, {}) as BoardScreenModel;
        root.model?.attachCanvas(canvas);
        if (root.hostWindow)
            root.model?.followWindow(root.hostWindow);
        root.syncArea();
    }
    onHostWindowChanged: {
        if (root.hostWindow)
            root.model?.followWindow(root.hostWindow);
        root.syncArea();
    }
    Connections {
        target: root.hostWindow
        function onWidthChanged() { root.syncArea(); }
        function onHeightChanged() { root.syncArea(); }
    }
    Keys.onEscapePressed: (event) => { event.accepted = root.embedded; if (root.embedded) root.back(); }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: backButton
            objectName: "boardBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back ?? ""
            onClicked: root.back()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "boardTitle"
            anchors { left: backButton.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.texts.title ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
    }
    Rectangle {
        id: banner
        objectName: "boardErrorBanner"
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        visible: (root.model?.syncError ?? "").length > 0
        height: visible ? 48 : 0
        color: "#FDECEA"
        Text {
            textFormat: Text.PlainText
            objectName: "boardErrorText"
            anchors { left: parent.left; leftMargin: 16; right: retry.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model?.syncError ?? ""
            elide: Text.ElideRight
            color: "#B3261E"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        AppButton {
            id: retry
            objectName: "boardRetry"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            kind: "text"
            text: root.texts.retry ?? ""
            onClicked: root.model?.retry()
        }
    }
    Item {
        id: area
        anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: toolbar.top }
        clip: true
        onWidthChanged: root.syncArea()
        onHeightChanged: root.syncArea()

        BoardFrame {
            anchors.fill: parent
            visible: !(root.model?.loading ?? true)
            model: root.model
        }
        BoardCanvas {
            id: canvas
            objectName: "boardCanvas"
            visible: !(root.model?.loading ?? true)
            x: root.model?.frame.x ?? 0
            y: root.model?.frame.y ?? 0
            width: root.model?.frame.width ?? 0
            height: root.model?.frame.height ?? 0
        }
        Rectangle {
            visible: root.model?.exceedsReference ?? false
            x: canvas.x
            y: canvas.y
            width: canvas.width
            height: canvas.height
            color: "transparent"
            border.color: "#FF9800"
            border.width: 2
        }
        AppLoader {
            anchors.centerIn: parent
            visible: root.model?.loading ?? true
            size: 36
        }
    }
    BoardToolbar {
        id: toolbar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        model: root.model
        onConfirmRequested: (action) => root.confirm(action)
    }
    AppChoiceDialog {
        id: confirmation
        property string action
        parent: root
        onChosen: (value) => {
            if (value !== "yes")
                return;
            switch (confirmation.action) {
            case "clearMine": root.model.clearMine(); break;
            case "blank": root.model.blankBoard(); break;
            case "restore": root.model.restoreBoard(); break;
            case "clearAll": root.model.clearAll(); break;
            }
        }
    }
}
