import QtQuick
import Quillo

// A network image of the server or another host, through the media cache.
// Decoded at the item's size; loads again after a token refresh.
Image {
    id: image

    // A media path of the server ("/api/media/file/…") or an absolute URL.
    property string reference: ""

    asynchronous: true
    fillMode: Image.PreserveAspectCrop
    sourceSize.width: width > 0 ? Math.ceil(width * Screen.devicePixelRatio) : 0
    sourceSize.height: height > 0 ? Math.ceil(height * Screen.devicePixelRatio) : 0
    source: MediaImages.url(reference, MediaImages.generation)
}
