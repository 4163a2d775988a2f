import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One ticket: name, category, date and time, attachments and the attach
// bar. Every choice is stored at once; the name saves by itself.
Rectangle {
    id: root
    required property JournalTicketDetailScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property var style: root.model.style
    property date pickedDay

    objectName: "journalTicketEditor"
    color: "#FBFAFF"

    JournalEditorBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        backText: root.texts.back
        onBackClicked: if (root.navigator) root.navigator.popAppRoute()

        Rectangle {
            id: badge
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            width: 32
            height: 32
            radius: 9
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.style.gradient0 }
                GradientStop { position: 0.5; color: root.style.gradient1 }
                GradientStop { position: 1; color: root.style.gradient2 }
            }
            AppIcon { anchors.centerIn: parent; name: root.style.icon; size: 18; color: "white" }
        }
        TextField {
            id: nameField
            objectName: "ticketNameField"
            anchors { left: badge.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.model.title
            placeholderText: root.texts.nameHint
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.Bold
            background: null
            onTextEdited: root.model.title = nameField.text
            onCursorPositionChanged: if (nameField.activeFocus) root.model.touchTitle()
        }
        actions: [
            AppIconButton {
                objectName: "ticketMenu"
                iconName: "more_vert"
                tooltip: root.texts.menu
                onClicked: root.model.showMenu(root, root.width / 2, root.height / 2)
            }
        ]
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: attachBar.top }
        contentHeight: body.implicitHeight + 32
        clip: true

        Column {
            id: body
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            JournalTicketHeading { text: root.texts.category }
            TicketCategoryPills {
                width: body.width
                categories: root.model.categories
                selected: root.model.category
                onPicked: (category) => root.model.setCategory(category)
            }
            Item { width: 1; height: 4 }
            JournalTicketHeading { text: root.texts.dateTime }
            Rectangle {
                id: dateRow
                objectName: "ticketDateRow"
                width: body.width
                height: 52
                radius: 14
                color: root.model.hasDate ? root.style.tint : Qt.rgba(root.style.tint.r, root.style.tint.g, root.style.tint.b, 0.35)
                border.width: root.model.hasDate ? 1.5 : 1
                border.color: Qt.rgba(root.style.accent.r, root.style.accent.g, root.style.accent.b, root.model.hasDate ? 0.4 : 0.18)
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        const d = root.model.pickerDay;
                        const f = root.model.pickerFirst;
                        const l = root.model.pickerLast;
                        datePicker.pick(new Date(d.year, d.month, d.day), new Date(f.year, f.month, f.day),
                                        new Date(l.year, l.month, l.day));
                    }
                }
                AppIcon {
                    id: calendarIcon
                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                    name: "calendar"
                    size: 20
                    color: root.style.accent
                }
                Text {
                    objectName: "ticketDateText"
                    anchors { left: calendarIcon.right; leftMargin: 12; right: trailing.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: root.model.dateText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: root.model.hasDate ? Font.Bold : Font.Normal
                    color: root.model.hasDate ? root.style.deep : Theme.onSurfaceVariant
                }
                Item {
                    id: trailing
                    anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                    width: 40
                    height: 40
                    AppIconButton {
                        objectName: "ticketDateClear"
                        anchors.centerIn: parent
                        visible: root.model.hasDate
                        iconName: "close"
                        iconSize: 18
                        iconColor: root.style.deep
                        tooltip: root.texts.clear
                        onClicked: root.model.clearDate()
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !root.model.hasDate
                        name: "add"
                        size: 22
                        color: root.style.accent
                    }
                }
            }
            Item { width: 1; height: 4 }
            JournalTicketHeading {
                text: root.texts.attachments
                badge: root.model.countText
                tint: root.style.tint
                deep: root.style.deep
            }
            Rectangle {
                objectName: "ticketNoAttachments"
                visible: root.model.attachments.length === 0
                width: body.width
                height: emptyColumn.implicitHeight + 40
                radius: 16
                color: Qt.rgba(root.style.tint.r, root.style.tint.g, root.style.tint.b, 0.45)
                border.color: Qt.rgba(root.style.accent.r, root.style.accent.g, root.style.accent.b, 0.18)
                Column {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 12
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 64
                        radius: 32
                        color: Qt.rgba(root.style.accent.r, root.style.accent.g, root.style.accent.b, 0.14)
                        AppIcon { anchors.centerIn: parent; name: root.style.icon; size: 30; color: root.style.accent }
                    }
                    Text {
                        width: parent.width
                        text: root.texts.noAttachments
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            JournalAttachmentGrid {
                objectName: "ticketAttachments"
                visible: root.model.attachments.length > 0
                width: body.width
                tiles: root.model.attachments
                accent: root.style.accent
                onOpened: (attachmentId) => root.model.openAttachment(attachmentId)
            }
        }
    }

    Rectangle {
        id: attachBar
        objectName: "ticketAttach"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 14 }
        height: 60
        radius: 18
        color: "white"
        border.color: Qt.rgba(root.style.accent.r, root.style.accent.g, root.style.accent.b, 0.25)
        Accessible.role: Accessible.Button
        Accessible.name: root.texts.attach
        AppIcon {
            id: attachIcon
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            name: "attach_file"
            size: 22
            color: root.style.accent
        }
        Text {
            anchors { left: attachIcon.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
            text: root.texts.attach
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Rectangle {
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            radius: 12
            color: root.style.accent
            AppIcon { anchors.centerIn: parent; name: "add"; size: 24; color: "white" }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.model.pickAttachment()
        }
    }

    JournalDatePickerDialog {
        id: datePicker
        texts: root.texts
        accent: root.style.accent
        onPicked: (day) => {
            root.pickedDay = day;
            timePicker.pick(root.model.pickerHour, root.model.pickerMinute);
        }
    }
    JournalTimePickerDialog {
        id: timePicker
        texts: root.texts
        accent: root.style.accent
        onPicked: (hour, minute) => root.model.setPickedDate(root.pickedDay.getFullYear(), root.pickedDay.getMonth(), root.pickedDay.getDate(), hour, minute)
        onDismissed: root.model.setPickedDate(root.pickedDay.getFullYear(), root.pickedDay.getMonth(), root.pickedDay.getDate(), -1, 0)
    }
}
