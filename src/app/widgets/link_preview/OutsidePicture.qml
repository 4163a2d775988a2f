import QtQuick
import Quillo

// A picture of another site, through the unauthenticated image cache, decoded
// at `decodeWidth` pixels. Shows nothing until it is ready.
Image {
    id: picture

    property string url: ""
    property string referer: ""
    property int decodeWidth: 0
    readonly property bool ready: loader.status === OutsideImageLoader.Ready && status === Image.Ready
    readonly property bool failed: loader.status === OutsideImageLoader.Failed || status === Image.Error

    asynchronous: true
    fillMode: Image.PreserveAspectCrop
    sourceSize.width: decodeWidth
    source: loader.source

    OutsideImageLoader {
        id: loader
        url: picture.url
        referer: picture.referer
    }
}
