import QtQuick
import Quillo

// A person's round picture: the picture chosen for them on this device, else
// their server picture, else coloured initials (a robot for a bot); with an
// online dot when asked for.
Item {
    id: root

    // { id, displayName, isBot, avatarUrl, online }, or null for no user.
    property var user: null
    property real radius: 20
    property bool showOnline: false

    readonly property bool isBot: root.user !== null && root.user !== undefined
                                  && root.user.isBot === true
    readonly property bool hasServerPicture: root.user !== null && root.user !== undefined
                                             && typeof root.user.avatarUrl === "string"
    readonly property string initials: face.initials
    readonly property bool showsLocalPicture: face.localPicture !== ""
    readonly property bool showsServerPicture: !showsLocalPicture && hasServerPicture
                                               && serverPicture.status === CirclePicture.Ready
    readonly property bool showsDot: root.showOnline && root.user !== null
                                     && root.user !== undefined && root.user.online === true

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius

    AvatarFace {
        id: face
        name: root.user ? (root.user.displayName ?? "?") : "?"
        userId: root.user && !root.isBot ? (root.user.id ?? "") : ""
        radius: root.radius
        devicePixelRatio: Screen.devicePixelRatio
    }

    Rectangle {
        objectName: "avatarFallback"
        width: 2 * root.radius
        height: width
        radius: root.radius
        visible: !root.showsLocalPicture && !root.showsServerPicture
        color: root.isBot ? "#FFD8E4" : face.color

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !root.isBot
            text: face.initials
            color: "white"
            font.pixelSize: 0.8 * root.radius
            font.weight: Font.DemiBold
        }

        AppIcon {
            anchors.centerIn: parent
            visible: root.isBot
            name: "smart_toy"
            size: root.radius
            color: "#31111D"
        }
    }

    CirclePicture {
        id: serverPicture
        objectName: "avatarServerPicture"
        width: 2 * root.radius
        height: width
        visible: root.showsServerPicture
        decodeWidth: face.decodePixels
        // The token generation is part of the source: a refresh asks again,
        // from the cache when the picture is there, else with the new token.
        // An empty URL counts as a picture that fails: the fallback shows.
        source: root.hasServerPicture && !root.showsLocalPicture
                ? MediaImages.url(root.user.avatarUrl, MediaImages.generation) : ""
    }

    CirclePicture {
        objectName: "avatarLocalPicture"
        width: 2 * root.radius
        height: width
        visible: root.showsLocalPicture
        decodeWidth: face.decodePixels
        source: face.localPicture
    }

    Rectangle {
        objectName: "avatarOnlineDot"
        visible: root.showsDot
        width: 0.6 * root.radius
        height: width
        radius: width / 2
        x: 2 * root.radius - width
        y: 2 * root.radius - height
        color: "#34C759"
        border.width: 2
        border.color: Theme.pageBackground
    }
}
