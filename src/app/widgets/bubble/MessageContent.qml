import QtQuick
import Quillo

// The body of a non-text message in a framed bubble, by its type; each cell
// is its own file, given the row as it loads.
Item {
    id: root

    property var message
    property bool stickerBody: false
    property bool metaOverlaid: false

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight
    width: implicitWidth
    height: implicitHeight

    Loader {
        id: loader
    }

    Component.onCompleted: {
        // A text message's words are the framed body's own text; a cell
        // here would lay them out a second time, hidden.
        if (root.message.type === "text")
            return;
        const files = {
            image: "ImageContent.qml",
            video: "VideoContent.qml",
            audio: "AudioContent.qml",
            file: "FileCell.qml",
            location: "LocationCell.qml",
            contact: "ContactCell.qml",
            sticker: "StickerCell.qml",
            emoji: "EmojiOnlyWrap.qml"
        };
        const properties = {
            message: root.message
        };
        if (root.message.type === "audio")
            properties.metaOverlaid = root.metaOverlaid;
        loader.setSource(files[root.message.type] || "PlainContent.qml", properties);
    }
}
