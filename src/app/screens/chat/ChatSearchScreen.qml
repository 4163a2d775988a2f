pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The search of one conversation: the field in the header, the kind chips,
// then the loader, the error line, "No messages found" or the hits with
// their local times. A tapped hit closes the page with its id.
Rectangle {
    id: root
    required property ChatSearchModel model
    property AppNavigator navigator

    objectName: "chatSearchScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "chatSearchBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.model.backText
            onClicked: root.model.close()
        }
        TextField {
            id: field
            objectName: "chatSearchField"
            anchors { left: back.right; leftMargin: 8; right: go.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
            placeholderText: root.model.hint
            placeholderTextColor: Theme.muted
            color: Theme.appBarForeground
            font.family: Theme.fontFamily
            font.pixelSize: 17
            background: null
            focus: true
            text: root.model.query
            onTextEdited: root.model.query = text
            onAccepted: root.model.search()
            Component.onCompleted: forceActiveFocus()
        }
        AppIconButton {
            id: go
            objectName: "chatSearchGo"
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "search"
            tooltip: root.model.searchText
            onClicked: root.model.search()
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.divider
        }
    }

    ListView {
        id: chips
        objectName: "chatSearchChips"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; topMargin: 8; leftMargin: 12 }
        height: 36
        orientation: ListView.Horizontal
        spacing: 8
        model: root.model.chips
        delegate: Rectangle {
            id: chip
            required property var modelData
            readonly property bool selected: chip.modelData.filter === root.model.filter
            objectName: "chatSearchChip" + chip.modelData.filter
            width: chipText.implicitWidth + 28
            height: 32
            radius: 8
            color: selected ? Theme.primaryContainer : Theme.surface
            border.width: selected ? 0 : 1
            border.color: Theme.outlineVariant
            Text {
                textFormat: Text.PlainText
                id: chipText
                anchors.centerIn: parent
                text: chip.modelData.label
                color: chip.selected ? Theme.onPrimaryContainer : Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
            }
            TapHandler { onTapped: root.model.chooseFilter(chip.modelData.filter) }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: chips.bottom; topMargin: 8; bottom: parent.bottom }

        AppLoader {
            objectName: "chatSearchLoader"
            anchors.centerIn: parent
            size: 36
            visible: root.model.loading
        }
        Text {
            textFormat: Text.PlainText
            objectName: "chatSearchError"
            anchors.centerIn: parent
            width: parent.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !root.model.loading && root.model.error.length > 0
            text: root.model.error
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        Text {
            textFormat: Text.PlainText
            objectName: "chatSearchEmpty"
            anchors.centerIn: parent
            visible: !root.model.loading && root.model.error.length === 0 && root.model.results.length === 0
            text: root.model.noResultsText
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        ListView {
            objectName: "chatSearchResults"
            anchors.fill: parent
            clip: true
            visible: !root.model.loading && root.model.error.length === 0 && root.model.results.length > 0
            model: root.model.results
            delegate: Item {
                id: hit
                required property var modelData
                objectName: "chatSearchHit_" + hit.modelData.id
                width: ListView.view.width
                height: Math.max(56, texts.implicitHeight + 16)
                Rectangle {
                    anchors.fill: parent
                    color: hitTap.pressed ? "#EDE9FF" : hover.hovered ? "#F5F3FF" : "transparent"
                }
                Column {
                    id: texts
                    anchors { left: parent.left; right: parent.right; leftMargin: 16; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "hitLabel"
                        width: parent.width
                        text: hit.modelData.label
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "hitTime"
                        text: hit.modelData.time
                        color: Theme.onSurfaceVariant
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                }
                HoverHandler { id: hover }
                TapHandler { id: hitTap; onTapped: root.model.pick(hit.modelData.id) }
            }
        }
    }
}
