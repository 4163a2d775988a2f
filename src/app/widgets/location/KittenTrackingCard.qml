import QtQuick
import Quillo

// The tracked pets' home card; shows its loading form until the tracking
// service provides the pets. Its loader turns only while the first pet list
// is on its way: a loader turning on a settled home would redraw the window
// for ever.
HomeKittenCardPlaceholder {
    objectName: "kittenTrackingCard"
}
