import QtQuick

// The map buttons in a column, 8 px apart.
Column {
    spacing: 8
}
