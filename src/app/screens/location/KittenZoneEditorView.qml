pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The body of the three zone editors: the app bar with the founder's edit
// button, the drawing panel, the map with the zones, the draft and (for the
// label zones) the names and the corner handles, and the list or note under
// the map. What differs between the editors comes from the model's kind.
Rectangle {
    id: root
    required property KittenZoneEditorModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string kind: root.model.kindName
    readonly property bool editingShape: root.model.editingZoneId !== ""

    color: Theme.pageBackground

    Component.onCompleted: startTimer.start()
    Timer {
        id: startTimer
        interval: 0
        onTriggered: root.model.start()
    }
    Connections {
        target: root.model
        function onFitRequested() { fitTimer.restart(); }
    }
    // After the next frame, so the map has its final size.
    Timer {
        id: fitTimer
        interval: 0
        onTriggered: zoneMap.applyFit(root.model.zonesFit(zoneMap.width, zoneMap.height, zoneMap.bearing))
    }

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        z: 1
        AppIconButton {
            id: back
            objectName: "zoneEditorBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "zoneEditorTitle"
            anchors { left: back.right; leftMargin: 8; right: actions.left; verticalCenter: parent.verticalCenter }
            text: root.texts.title
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        Row {
            id: actions
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            visible: root.model.founder
            AppIconButton {
                objectName: "zoneEditorClearHouse"
                visible: root.kind === "house" && root.model.housePresent && !root.model.drawing
                iconName: "delete_outline"
                iconSize: 20
                tooltip: root.texts.clearHouse
                onClicked: clearDialog.open()
            }
            AppIconButton {
                objectName: "zoneEditorEdit"
                readonly property bool inMode: root.model.drawing || root.editingShape
                iconName: inMode ? "close" : (root.kind === "house" ? "home" : "add_circle_outline")
                iconSize: 20
                tooltip: inMode ? root.texts.cancel : root.texts.add
                onClicked: root.model.toggleDrawing()
            }
        }
    }

    // The name, the hint and the count row of the mode in progress.
    Column {
        id: panel
        objectName: "zoneEditorPanel"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; leftMargin: 16; rightMargin: 16 }
        topPadding: visible ? 12 : 0
        bottomPadding: visible ? 8 : 0
        spacing: 8
        visible: root.model.drawing || root.editingShape
        height: visible ? implicitHeight : 0

        AppTextField {
            id: nameField
            objectName: "zoneEditorName"
            visible: root.kind !== "house" && root.model.drawing
            width: parent.width
            label: root.texts.nameLabel
            hint: root.texts.nameHint
            iconName: root.kind === "labels" ? "sell" : "shield_outline"
            text: root.model.name
            onTextChanged: root.model.name = text
            onAccepted: root.model.save()
            Connections {
                target: root.model
                function onNameChanged() {
                    if (nameField.text !== root.model.name) nameField.text = root.model.name;
                }
            }
        }
        Text {
            objectName: "zoneEditorHint"
            visible: (root.kind === "house" && root.model.drawing) || root.editingShape
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.editingShape ? root.texts.editHint : root.texts.houseHint
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
        Item {
            width: parent.width
            height: 44
            Text {
                objectName: "zoneEditorCount"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                textFormat: Text.PlainText
                text: root.model.pointsText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 8
                AppButton {
                    objectName: root.editingShape ? "zoneEditorCancelShape" : "zoneEditorUndo"
                    kind: "text"
                    text: root.editingShape ? root.texts.cancel : root.texts.undo
                    enabled: root.editingShape || root.model.pointCount > 0
                    onClicked: root.editingShape ? root.model.cancelEdit() : root.model.undo()
                }
                AppButton {
                    objectName: "zoneEditorSave"
                    text: root.texts.save
                    busy: root.model.busy
                    enabled: !root.model.busy
                    onClicked: root.editingShape ? root.model.saveShape() : root.model.save()
                }
            }
        }
    }

    TileMapItem {
        id: zoneMap
        objectName: "zoneEditorMap"
        anchors { left: parent.left; right: parent.right; top: panel.bottom; bottom: below.top }
        rasterLayers: root.model.rasterLayers
        polygons: root.model.polygons
        polylines: root.model.polylines
        minZoom: 15
        maxZoom: 22
        // While corners are dragged the map holds still; zooming stays.
        panEnabled: !root.editingShape
        readonly property var homeCenter: root.model.homeCenter
        Component.onCompleted: moveTo(homeCenter.lat, homeCenter.lng, root.model.initialZoom)
        onTapped: (lat, lng) => { if (root.model.drawing) root.model.addPoint(lat, lng); }

        Rectangle {
            anchors.fill: parent
            z: -1
            color: "#E0E0E0"
        }

        Repeater {
            model: root.model.chips
            delegate: LabelZoneNameChip {
                required property var modelData
                projection: zoneMap.projection
                lat: modelData.lat
                lng: modelData.lng
                text: modelData.text
                maxWidth: 140
            }
        }
        Repeater {
            model: root.model.draftPoints
            delegate: TileMapMarker {
                required property var modelData
                objectName: "zoneEditorDraftDot"
                map: zoneMap
                lat: modelData.lat
                lng: modelData.lng
                width: 14
                height: 14
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: root.model.dotColor
                    border.width: 2
                    border.color: "white"
                }
            }
        }
        // By count, not by the corner list: a moved corner must not rebuild
        // the handle that is being dragged.
        Repeater {
            model: root.editingShape ? root.model.pointCount : 0
            delegate: LabelZoneVertexHandle {
                id: handle
                required property int index
                readonly property var corner: root.model.editPoints[handle.index]
                objectName: "zoneEditorHandle_" + index
                projection: zoneMap.projection
                lat: handle.corner ? handle.corner.lat : 0
                lng: handle.corner ? handle.corner.lng : 0
                onMoved: (lat, lng) => root.model.moveCorner(handle.index, lat, lng)
            }
        }
    }

    // The label editor's note while there is nothing to list.
    Rectangle {
        objectName: "zoneEditorMapNote"
        visible: root.kind === "labels" && root.model.rows.length === 0 && !root.model.drawing
        anchors.centerIn: zoneMap
        width: Math.min(zoneMap.width - 48, 420)
        height: mapNote.implicitHeight + 24
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.92)
        Text {
            id: mapNote
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.empty
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: "#3A3550"
        }
    }

    KittenMapFabStack {
        anchors { right: parent.right; rightMargin: 12; bottom: below.top; bottomMargin: root.kind === "labels" ? 8 : 12 }
        z: 1
        KittenMapFab {
            objectName: "zoneEditorFit"
            visible: root.kind === "labels"
            icon: "aspect_ratio"
            label: root.texts.fit
            onPressed: zoneMap.applyFit(root.model.zonesFit(zoneMap.width, zoneMap.height, zoneMap.bearing))
        }
        KittenMapFab {
            objectName: "zoneEditorOtherZones"
            visible: root.kind === "labels"
            icon: "shield_outline"
            label: root.texts.otherZones
            active: root.model.showOtherZones
            onPressed: root.model.toggleOtherZones()
        }
        KittenMapFab {
            objectName: "zoneEditorHome"
            visible: root.kind === "labels"
            icon: "home"
            label: root.texts.home
            onPressed: zoneMap.applyFit(root.model.homeFit(zoneMap.width, zoneMap.height, zoneMap.bearing))
        }
        KittenMapFab {
            objectName: "zoneEditorStyle"
            icon: root.model.satellite ? "travel_explore" : "image"
            label: root.texts.style
            onPressed: root.model.toggleStyle()
        }
    }

    // Under the map: the zone list, or the note of the zone list and the
    // house editor.
    Item {
        id: below
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        readonly property bool showList: root.kind !== "house" && root.model.rows.length > 0
        readonly property bool showNote: (root.kind === "zones" && root.model.rows.length === 0 && !root.model.drawing)
                                         || (root.kind === "house" && !root.model.drawing)
        height: showList ? (root.kind === "labels" ? 168 : 108) : (showNote ? belowNote.implicitHeight + 24 : 0)

        Text {
            id: belowNote
            objectName: "zoneEditorNote"
            visible: below.showNote
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: root.texts.empty
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }

        ListView {
            id: zoneList
            objectName: "zoneEditorList"
            anchors.fill: parent
            visible: below.showList
            clip: true
            model: root.model.rows
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool tappable: root.model.founder
                                                 && (root.kind === "labels" || row.modelData.house)
                objectName: "zoneRow_" + modelData.id
                width: ListView.view.width
                height: 52
                color: modelData.selected ? Qt.alpha(Theme.primary, 0.12)
                                          : (rowHover.hovered && tappable ? Theme.surfaceContainerLow : "transparent")
                Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
                Accessible.name: modelData.title

                AppIcon {
                    id: rowIcon
                    anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                    name: root.kind === "labels" ? "sell" : (row.modelData.house ? "home" : "shield_outline")
                    size: 20
                    color: row.modelData.color
                }
                Column {
                    anchors { left: rowIcon.right; leftMargin: 14; right: rowButtons.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "zoneRowTitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: row.modelData.title
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "zoneRowSubtitle"
                        width: parent.width
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: row.modelData.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                HoverHandler { id: rowHover }
                TapHandler {
                    enabled: row.tappable
                    onTapped: {
                        if (root.kind === "labels") renameDialog.ask(row.modelData.id);
                        else if (root.navigator) root.navigator.pushPage("KittenHouseGeofenceScreen");
                    }
                }
                Row {
                    id: rowButtons
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    visible: root.model.founder
                    AppIconButton {
                        objectName: "zoneRowEditShape_" + row.modelData.id
                        visible: root.kind === "labels"
                        iconName: "edit_outline"
                        iconSize: 20
                        tooltip: root.texts.editShape
                        onClicked: root.model.startEditZone(row.modelData.id)
                    }
                    AppIconButton {
                        objectName: "zoneRowRename_" + row.modelData.id
                        visible: root.kind === "labels"
                        iconName: "text_fields"
                        iconSize: 20
                        tooltip: root.texts.rename
                        onClicked: renameDialog.ask(row.modelData.id)
                    }
                    AppIconButton {
                        objectName: "zoneRowDelete_" + row.modelData.id
                        visible: row.modelData.deletable
                        iconName: "delete_outline"
                        iconSize: 20
                        tooltip: root.texts.delete
                        onClicked: root.model.deleteZone(row.modelData.id)
                    }
                }
            }
        }
    }

    AppChoiceDialog {
        id: clearDialog
        parent: root
        title: root.texts.clearHouse
        body: root.texts.clearQuestion
        actions: [{ text: root.texts.cancel, value: "no" }, { text: root.texts.delete, value: "yes" }]
        confirmAccent: Theme.error
        onChosen: (value) => { if (value === "yes") root.model.clearHouse(); }
    }

    Popup {
        id: renameDialog
        property string zoneId
        function ask(id) {
            zoneId = id;
            renameField.text = root.model.zoneName(id);
            open();
            renameField.input.forceActiveFocus();
            renameField.input.selectAll();
        }
        function answer() {
            close();
            root.model.renameZone(zoneId, renameField.text);
        }
        objectName: "zoneRenameDialog"
        parent: root
        modal: true
        focus: true
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        width: Math.min(root.width - 32, 420)
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
        // Content, not contentItem: the field's id must not make a deferred
        // property immediate.
        Column {
            width: renameDialog.availableWidth
            spacing: 16
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: root.texts.rename
                color: Theme.dialogTitle
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleSize
                font.weight: Font.Bold
            }
            AppTextField {
                id: renameField
                objectName: "zoneRenameField"
                width: parent.width
                label: root.texts.nameLabel
                hint: root.texts.nameHint
                iconName: "sell"
                onAccepted: renameDialog.answer()
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                AppButton {
                    objectName: "zoneRenameCancel"
                    kind: "text"
                    text: root.texts.cancel
                    onClicked: renameDialog.close()
                }
                AppButton {
                    objectName: "zoneRenameSave"
                    text: root.texts.save
                    onClicked: renameDialog.answer()
                }
            }
        }
    }
}
