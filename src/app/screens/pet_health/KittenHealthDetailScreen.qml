import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// One kitten's health record under an app bar with back and home, the
// screenshot allowance, Export and Add weight. The body's items follow the
// model's order; a pull reloads the record. The weigh-in dial opens over it.
Rectangle {
    id: root
    required property KittenHealthDetailScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.title
    readonly property var texts: root.model.texts

    function shows(kind: string): bool {
        const items = root.model.items;
        for (let i = 0; i < items.length; ++i) {
            if (items[i] === kind) return true;
        }
        return false;
    }

    objectName: "kittenHealthDetailScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "#FBFAFF"
        title: root.model.title
        homeTooltip: root.texts.home
        navigator: root.navigator

        actions: [
        AllowOneScreenshotIconButton {
            anchors.verticalCenter: parent.verticalCenter
            security: root.model.security
            visible: root.model.gateOpen && security.switchedOn
        },
        KittenDetailAppBarAction {
            objectName: "kittenDetailExport"
            visible: root.model.gateOpen
            iconName: "picture_as_pdf"
            busy: root.model.exporting
            enabled: root.model.canExport
            tooltip: root.texts.exportPdf
            onClicked: root.model.exportReport()
        },
        KittenDetailAppBarAction {
            objectName: "kittenDetailAddWeight"
            visible: root.model.gateOpen
            iconName: "weight_scale"
            enabled: root.model.canAddWeight
            tooltip: root.texts.addWeight
            onClicked: root.model.addWeight()
        }
        ]
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
        function onPickerChanged() {
            if (root.model.pickerOpen) picker.openAt(root.model.pickerInitialGrams)
        }
    }

    Text {
        objectName: "kittenHealthDetailMessage"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom
                  margins: 24 }
        visible: root.model.view === "gate" || root.model.view === "error"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.model.message
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: root.model.view === "error" ? Theme.onSurface : "#757575"
    }

    AppLoader {
        objectName: "kittenHealthDetailLoader"
        anchors.centerIn: parent
        visible: root.model.view === "loading"
        size: 36
    }

    QuilloRefreshIndicator {
        id: refresher
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.view === "body"
        flickable: flick
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: flick
            objectName: "kittenHealthDetailFlick"
            anchors.fill: parent
            clip: true
            contentHeight: Math.max(body.height + 12 + 32, flick.height + 1)
            boundsBehavior: Flickable.DragAndOvershootBounds

            KittenDetailBody {
                id: body
                y: 12
                x: 16 + (flick.width - 32 - body.width) / 2
                width: Math.min(flick.width - 32, 720)
                model: root.model
            }
        }
    }

    KelvixWeightGramPicker {
        id: picker
        parent: T.Overlay.overlay
        title: root.texts.addWeight
        saveText: root.texts.save
        cancelText: root.texts.cancel
        onSaved: (grams) => root.model.saveWeight(grams)
        onCancelled: root.model.cancelWeight()
    }
}
