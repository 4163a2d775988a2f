import QtQuick
import Quillo

// The quality and the length of a video, in the lower left corner of its
// thumbnail (the caller places it). Each badge lets the picture show through
// its letters. Empty when neither is known.
Row {
    id: bar
    property string mediaUrl
    property int mediaWidth: -1
    property int mediaHeight: -1
    property real durationMs: 0
    property string messageId

    spacing: 4
    visible: labels.quality.length > 0 || labels.duration.length > 0

    VideoThumbLabels {
        id: labels
        url: bar.mediaUrl
        mediaWidth: bar.mediaWidth
        mediaHeight: bar.mediaHeight
        durationMs: bar.durationMs
        messageId: bar.messageId
    }
    VideoKnockoutBadge {
        objectName: "videoQualityBadge"
        visible: labels.quality.length > 0
        label: labels.quality
        width: implicitWidth
        height: implicitHeight
    }
    VideoKnockoutBadge {
        objectName: "videoDurationBadge"
        visible: labels.duration.length > 0
        label: labels.duration
        width: implicitWidth
        height: implicitHeight
    }
}
