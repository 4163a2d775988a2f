import QtQuick
import QtQuick.Controls.Basic
import Quillo
// The components below are made by loaders of other files and reach this
// file's ids, which qmllint cannot follow (bound components may not be
// made outside their own file).
// qmllint disable unqualified

// The weigh-in dialog: a title, the gram dial (50 to 15000 g) and Cancel and
// Save. Save reports the grams under the band; Cancel, Escape and a click
// outside close it without a value.
Popup {
    id: root
    property string title
    property string saveText
    property string cancelText
    property int initialGrams: 2500
    signal saved(int grams)
    signal cancelled()

    property bool answered: false
    // The dial is made anew for every opening; no id inside the deferred
    // content item.
    property bool dialActive: false
    property Item dialItem: null

    function openAt(grams) {
        root.initialGrams = grams
        root.answered = false
        root.dialActive = false
        root.dialActive = true
        root.open()
    }

    objectName: "kelvixWeightGramPicker"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onClosed: if (!root.answered) root.cancelled()

    contentItem: Column {
        spacing: 16
        Text {
            objectName: "kelvixWeightGramTitle"
            textFormat: Text.PlainText
            text: root.title
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Loader {
            width: 300
            active: root.dialActive
            onLoaded: root.dialItem = item
            focus: true
            sourceComponent: KelvixWeightGramDial {
                width: 300
                initialGrams: root.initialGrams
                minimum: 50
                maximum: 15000
                accent: "#F38FB6"
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "kelvixWeightGramCancel"
                kind: "text"
                text: root.cancelText
                onClicked: root.close()
            }
            AppButton {
                objectName: "kelvixWeightGramSave"
                kind: "filled"
                text: root.saveText
                onClicked: {
                    const dial = root.dialItem as KelvixWeightGramDial
                    if (!dial || dial.selectedGrams <= 0) return
                    root.answered = true
                    root.saved(dial.selectedGrams)
                    root.close()
                }
            }
        }
    }
}
