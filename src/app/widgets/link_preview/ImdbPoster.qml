import QtQuick
import Quillo

// A film's poster: 56 px wide at 2:3, rounded; a film icon while it loads or
// without a poster, a broken picture when it fails.
Rectangle {
    id: poster

    property string url: ""

    width: 56
    height: 84
    radius: 6
    color: "#efeff4"

    OutsidePicture {
        id: picture
        objectName: "imdbPoster"
        anchors.fill: parent
        url: poster.url
        decodeWidth: 140
        topRadius: 6
        bottomRadius: 6
        visible: ready
    }
    AppIcon {
        anchors.centerIn: parent
        visible: !picture.ready
        name: picture.failed && poster.url.length > 0 ? "broken_image" : "movie"
        size: picture.failed && poster.url.length > 0 ? 20 : 22
        color: "#8e8e93"
    }
}
