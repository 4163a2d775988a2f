import QtQuick
import Quillo

// A kitten's weigh-ins, this month and this year; without any weigh-in only
// the text that says so.
Item {
    id: root
    required property KittenWeightDataScreenModel model
    property AppNavigator navigator
    objectName: "kittenWeightDataScreen"

    KittenDataScreenFrame {
        anchors.fill: parent
        model: root.model
        navigator: root.navigator
        symbol: "scale"
        hasData: root.model.hasWeighIns
    }
}
