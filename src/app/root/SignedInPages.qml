import QtQuick
import Quillo

// The signed-in page stack. A file of its own so that the page stack and the
// controls it imports load only when someone signs in.
AppPageStack {
    navigator: App.navigator
    // The home frames itself, with its rail.
    selfFramedKinds: ["HomeScreen", "MediaGalleryScreen", "MediaCapturePreviewScreen", "VantroCameraScreen"]
}
