import QtQuick
import Quillo

// The tracked pets' home card; shows its loading form until the tracking
// service provides the pets.
HomeKittenCardPlaceholder {
    objectName: "kittenTrackingCard"
}
