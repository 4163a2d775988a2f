import QtQuick
import Quillo

// The picture of one rail entry: a module's icon, a group's avatar or the
// other member's avatar with the presence dot.
Item {
    id: avatar
    property string kind
    property string name
    property string avatarUrl
    property var user: null
    property bool showOnline: false
    readonly property bool isModule: avatar.kind === "mediabank" || avatar.kind === "board"
                                     || avatar.kind === "notes"

    width: 45
    height: 45

    RailModuleAvatar {
        visible: avatar.isModule
        iconName: avatar.kind === "mediabank" ? "perm_media"
                                              : avatar.kind === "board" ? "draw" : "menu_book"
        fill: avatar.kind === "mediabank" ? "#1B9AAA" : avatar.kind === "board" ? "#FF9800" : "#C83290"
    }
    GroupAvatar {
        anchors.centerIn: parent
        visible: avatar.kind === "group"
        name: avatar.kind === "group" ? avatar.name : ""
        avatarUrl: avatar.kind === "group" ? avatar.avatarUrl : ""
        radius: 22.5
    }
    UserAvatar {
        anchors.centerIn: parent
        visible: avatar.kind === "direct"
        user: avatar.kind === "direct" ? avatar.user : null
        radius: 22.5
        showOnline: avatar.showOnline
    }
}
