import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// A day picker of our own (Qt Quick Controls 6.4 has none): a month at a time
// on MonthGrid, days outside [first, last] not selectable. OK answers the
// day; Cancel or closing answers `dismissed`.
Popup {
    id: root
    property var texts: ({})
    property color accent: "#FF9800"
    property date first: new Date(2000, 0, 1)
    property date last: new Date(2100, 0, 1)
    property date selected: new Date()
    property int shownYear: 2026
    property int shownMonth: 0
    property bool answered: false
    signal picked(date day)
    signal dismissed()

    function pick(day, first, last) {
        root.first = first;
        root.last = last;
        root.selected = day;
        root.shownYear = day.getFullYear();
        root.shownMonth = day.getMonth();
        root.answered = false;
        root.open();
    }
    function step(months) {
        let month = root.shownMonth + months;
        let year = root.shownYear;
        while (month < 0) { month += 12; year -= 1; }
        while (month > 11) { month -= 12; year += 1; }
        root.shownMonth = month;
        root.shownYear = year;
    }
    function dayValue(d) { return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate(); }
    function selectable(d) { return root.dayValue(d) >= root.dayValue(root.first) && root.dayValue(d) <= root.dayValue(root.last); }

    objectName: "journalDatePicker"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 340
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onClosed: if (!root.answered) root.dismissed()

    Column {
        width: root.availableWidth
        spacing: 12
        Text {
            text: root.texts.pickDate ?? ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.dialogTitle
        }
        Item {
            width: parent.width
            height: 36
            AppIconButton {
                objectName: "datePickerPrevious"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                iconName: "chevron_left"
                iconColor: Theme.onSurface
                onClicked: root.step(-1)
            }
            // Qt 6.4 declares no QML type for MonthGrid's locale.
            // qmllint disable type property
            Text {
                objectName: "datePickerMonth"
                anchors.centerIn: parent
                text: (root.texts.monthOfYear ?? "%1 %2").arg(grid.locale.standaloneMonthName(root.shownMonth)).arg(root.shownYear)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            AppIconButton {
                objectName: "datePickerNext"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                iconName: "chevron_right"
                iconColor: Theme.onSurface
                onClicked: root.step(1)
            }
        }
        DayOfWeekRow {
            width: parent.width
            locale: grid.locale
            // DayOfWeekRow and MonthGrid hand their delegates context
            // properties; required properties would be refused.
            // qmllint disable unqualified
            delegate: Text {
                objectName: "datePickerWeekday"
                text: model.shortName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            width: parent.width
            month: root.shownMonth
            year: root.shownYear
            locale: Qt.locale(root.texts.calendarLocale ?? "en_GB")
            // qmllint enable type property
            delegate: Rectangle {
                id: cell
                readonly property var entry: model
                readonly property bool inMonth: cell.entry.month === grid.month
                readonly property bool allowed: root.selectable(cell.entry.date)
                readonly property bool chosen: root.dayValue(cell.entry.date) === root.dayValue(root.selected)
                objectName: cell.inMonth ? "datePickerDay_" + cell.entry.day : ""
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: cell.chosen ? root.accent : "transparent"
                opacity: cell.inMonth ? (cell.allowed ? 1 : 0.3) : 0
                Text {
                    anchors.centerIn: parent
                    text: cell.entry.day
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: cell.entry.today ? Font.Bold : Font.Normal
                    color: cell.chosen ? "white" : Theme.onSurface
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.inMonth && cell.allowed
                    onClicked: root.selected = cell.entry.date
                }
            }
            // qmllint enable unqualified
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "datePickerCancel"
                kind: "text"
                text: root.texts.cancel ?? ""
                onClicked: root.close()
            }
            AppButton {
                objectName: "datePickerOk"
                text: root.texts.ok ?? ""
                accent: root.accent
                onClicked: {
                    root.answered = true;
                    const day = root.selected;
                    root.close();
                    root.picked(day);
                }
            }
        }
    }
}
