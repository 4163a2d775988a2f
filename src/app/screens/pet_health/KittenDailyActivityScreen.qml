import QtQuick
import Quillo

// A kitten's daily distances, this month and this year.
Item {
    id: root
    required property KittenDailyActivityScreenModel model
    property AppNavigator navigator
    objectName: "kittenDailyActivityScreen"

    KittenDataScreenFrame {
        anchors.fill: parent
        model: root.model
        navigator: root.navigator
        symbol: "cat"
    }
}
