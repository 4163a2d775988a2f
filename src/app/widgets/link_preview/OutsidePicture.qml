import QtQuick
import Quillo

// A picture of another site, through the unauthenticated image cache, decoded
// at `decodeWidth` pixels and clipped to the card's rounded corners. Shows
// nothing until it is ready.
RoundedPicture {
    id: picture

    property string url: ""
    property string referer: ""
    readonly property bool ready: loader.status === OutsideImageLoader.Ready
                                  && status === RoundedPicture.Ready
    readonly property bool failed: loader.status === OutsideImageLoader.Failed
                                   || status === RoundedPicture.Error

    source: loader.source

    OutsideImageLoader {
        id: loader
        url: picture.url
        referer: picture.referer
    }
}
