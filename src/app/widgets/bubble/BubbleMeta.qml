import QtQuick
import Quillo

// The row's meta row (time, edited mark, ticks); nothing when it is not due.
MessageMetaRow {
    property var message

    model: message.meta
    visible: message.meta.due && !message.meta.empty
}
