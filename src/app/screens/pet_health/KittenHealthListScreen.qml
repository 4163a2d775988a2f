pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The kittens' health cards: one row from a 480 px wide window on, else a
// column; the gate's notice while the feature is closed. Crossing 480 px
// builds every card anew; a refresh updates the shown ones in place.
Rectangle {
    id: root
    required property KittenHealthListScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.title
    readonly property bool sideBySide: root.model.cardsSideBySide(root.width)

    objectName: "kittenHealthListScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "#FBFAFF"
        title: root.model.title
        navigator: root.navigator
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    Text {
        objectName: "kittenHealthListMessage"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom
                  margins: 24 }
        visible: root.model.view !== "cards" && root.model.view !== "loading"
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
        objectName: "kittenHealthListLoader"
        anchors.centerIn: parent
        visible: root.model.view === "loading"
        size: 36
    }

    QuilloRefreshIndicator {
        id: refresher
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.view === "cards"
        flickable: flick
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: flick
            objectName: "kittenHealthListFlick"
            anchors.fill: parent
            clip: true
            contentHeight: Math.max(layout.height + 12 + 28, flick.height + 1)
            boundsBehavior: Flickable.DragAndOvershootBounds

            // Both layouts stay; only the one in use has cards, so crossing
            // 480 px builds every card anew.
            Item {
                id: layout
                objectName: "kittenHealthListLayout"
                y: 12
                x: 16 + (flick.width - 32 - layout.width) / 2
                width: Math.min(flick.width - 32, root.sideBySide ? 720 : 380)
                height: root.sideBySide ? row.implicitHeight : column.implicitHeight

                Row {
                    id: row
                    objectName: "kittenHealthCardsRow"
                    visible: root.sideBySide
                    width: layout.width
                    spacing: 14
                    Repeater {
                        id: rowCards
                        model: root.sideBySide ? root.model.cards : null
                        KittenHealthCard {
                            width: (row.width - row.spacing * Math.max(0, rowCards.count - 1))
                                   / Math.max(1, rowCards.count)
                            screen: root.model
                            viewportTop: flick.contentY - layout.y
                            viewportHeight: flick.height
                        }
                    }
                }
                Column {
                    id: column
                    objectName: "kittenHealthCardsColumn"
                    visible: !root.sideBySide
                    width: layout.width
                    spacing: 12
                    Repeater {
                        model: root.sideBySide ? null : root.model.cards
                        KittenHealthCard {
                            width: column.width
                            screen: root.model
                            viewportTop: flick.contentY - layout.y
                            viewportHeight: flick.height
                        }
                    }
                }
            }
        }
    }
}
