/*
 * Parses one entry of a shared media list, leaving the nested media object to MediaInfo.
 */
#include "models/media_grid_item.h"

#include "models/record_reader.h"

MediaGridItem MediaGridItem::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    const JsonNode* media = json.find(u"media");
    // Checked before any other field, so absent or non-object media gives this message even when
    // the rest of the item is malformed too.
    if (!media || !media->isObject()) {
        throw RecordParseError(QStringLiteral("media"),
                               QStringLiteral("Media item missing media payload"));
    }
    return MediaGridItem{
        .messageId = r.text(u"messageId"),
        .type = r.text(u"type"),
        .media = r.record<MediaInfo>(u"media"),
        .createdAt = r.time(u"createdAt"),
        .senderId = r.optText(u"senderId"),
    };
}

MediaGridItem MediaGridItem::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}
