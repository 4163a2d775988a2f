import QtQuick
import Quillo

// Where the wallpaper picker opens: over the whole window, whenever it is
// asked for (showChatWallpaperPicker from C++, App.showChatWallpaperPicker
// from QML). One sheet at a time.
Item {
    id: host

    property ChatWallpaperPickerRequests requests: App.wallpaperPicker
    property Item sheet: null

    objectName: "wallpaperPickerHost"

    function open(conversationId) {
        if (host.sheet)
            host.sheet.destroy();
        const opened = sheetComponent.createObject(host) as ChatWallpaperPickerSheet;
        opened.model = App.createPageModel("ChatWallpaperPicker", opened, { conversationId: conversationId }) as ChatWallpaperPickerModel;
        opened.forceActiveFocus();
        host.sheet = opened;
    }

    Connections {
        target: host.requests
        function onRequested(conversationId) { host.open(conversationId); }
    }

    Component {
        id: sheetComponent
        ChatWallpaperPickerSheet {
            id: made
            anchors.fill: parent
            onClosed: made.destroy()
        }
    }
}
