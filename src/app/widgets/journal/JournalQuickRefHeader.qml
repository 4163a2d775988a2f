pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The phone and address lines above the notes. A tap shows the value large
// on a frosted overlay (an empty one opens the editor), a long press edits.
// The header stores nothing: an edit comes back through `saveRequested`.
Column {
    id: root
    property bool shown: true
    property bool showPhone: true
    property bool showAddress: true
    property string phone
    property string address
    property var texts: ({})
    property Item backdrop: null
    signal saveRequested(string field, string value)
    signal copyRequested(string value)

    visible: root.shown
    height: root.shown ? implicitHeight : 0
    spacing: 8

    function editField(field) {
        editor.edit(field, field === "phone" ? root.phone : root.address);
    }
    function tapped(field) {
        const value = field === "phone" ? root.phone : root.address;
        if (value.trim().length === 0) {
            root.editField(field);
            return;
        }
        overlay.show(field, value);
    }

    Repeater {
        model: [
            { field: "phone", icon: "phone_android", colour: "#D1348B", lines: 2, spacing: 0.15 },
            { field: "address", icon: "place", colour: "#7C6FF0", lines: 8, spacing: -0.1 }
        ]
        delegate: Rectangle {
            id: line
            required property var modelData
            readonly property string value: (line.modelData.field === "phone" ? root.phone : root.address).trim()
            objectName: "quickRef_" + line.modelData.field
            visible: line.modelData.field === "phone" ? root.showPhone : root.showAddress
            width: root.width
            height: visible ? Math.max(48, label.implicitHeight + 24) : 0
            radius: 12
            color: Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g, Theme.surfaceContainerHighest.b, 0.55)
            AppIcon {
                id: icon
                anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                name: line.modelData.icon
                size: 20
                color: line.modelData.colour
            }
            Text {
                id: label
                objectName: "quickRefText"
                anchors { left: icon.right; leftMargin: 12; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                text: line.value.length > 0 ? line.value
                      : (line.modelData.field === "phone" ? root.texts.addPhone ?? "" : root.texts.addAddress ?? "")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: line.modelData.lines
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                font.letterSpacing: line.modelData.spacing
                color: line.value.length > 0 ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.92)
                                             : Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g, Theme.onSurfaceVariant.b, 0.78)
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.tapped(line.modelData.field)
                onPressAndHold: root.editField(line.modelData.field)
            }
        }
    }

    JournalQuickRefOverlay {
        id: overlay
        texts: root.texts
        backdrop: root.backdrop
        onCopyRequested: (value) => root.copyRequested(value)
        onEditRequested: (field) => root.editField(field)
    }
    JournalQuickRefEditDialog {
        id: editor
        texts: root.texts
        onSaved: (field, value) => root.saveRequested(field, value.trim())
    }
}
