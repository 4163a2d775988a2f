import QtQuick

// A pet's name line on the map: "Live · " while live, the battery and how
// long ago its position came. The model rebuilds the line every 30 s so the
// age stays current.
KittenPetNameWithBattery {
    // kittenTrackingPetTitleRow
    property var row: ({})
    line: row
    pointSize: 13
    weight: Font.DemiBold
}
