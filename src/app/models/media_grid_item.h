#pragma once
// One item of a conversation's shared media, as GET
// "/api/conversations/<id>/media" lists it. Parse with `fromJson`; a missing
// media map throws RecordParseError "Media item missing media payload".
#include "models/json/json_node.h"
#include "models/message_parts.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct MediaGridItem {
    QString messageId = {};
    QString type = {};
    MediaInfo media = {};
    QDateTime createdAt = {};
    std::optional<QString> senderId = {};

    static MediaGridItem fromJson(const JsonNode& json);
    static MediaGridItem fromJson(const QJsonObject& json);

    bool operator==(const MediaGridItem&) const = default;
};
