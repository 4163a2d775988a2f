import QtQuick
import Quillo

// The footer of every preview card: headline, subtitle, an optional extra
// row, and the brand line (icon and label in the brand colour).
Column {
    id: footer

    property string headline: ""
    property string subtitle: ""
    property string brandIcon: "link"
    property string brandLabel: ""
    property color brandColor: "#8e8e93"
    // Whether the extra row (the items given as children) is shown.
    property bool hasExtra: false
    default property alias extraData: extraHolder.data

    readonly property bool compact: headline.length === 0 && subtitle.length === 0 && !hasExtra

    topPadding: compact ? 8 : 10
    bottomPadding: compact ? 8 : 10
    leftPadding: 12
    rightPadding: 12
    spacing: 0

    Text {
        objectName: "previewHeadline"
        visible: footer.headline.length > 0
        width: footer.width - footer.leftPadding - footer.rightPadding
        text: footer.headline
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: "#1c1c1e"
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Item {
        visible: footer.headline.length > 0
        width: 1
        height: 4
    }
    Text {
        objectName: "previewSubtitle"
        visible: footer.subtitle.length > 0
        width: footer.width - footer.leftPadding - footer.rightPadding
        text: footer.subtitle
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#8e8e93"
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
    Item {
        visible: footer.subtitle.length > 0
        width: 1
        height: 6
    }
    Item {
        id: extraHolder
        visible: footer.hasExtra
        width: footer.width - footer.leftPadding - footer.rightPadding
        height: footer.hasExtra ? childrenRect.height : 0
    }
    Item {
        visible: footer.hasExtra
        width: 1
        height: 6
    }
    Row {
        spacing: 4
        width: footer.width - footer.leftPadding - footer.rightPadding

        AppIcon {
            name: footer.brandIcon
            size: 13
            color: footer.brandColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "previewBrandLabel"
            width: parent.width - 17
            text: footer.brandLabel
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: footer.brandColor
            elide: Text.ElideRight
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
