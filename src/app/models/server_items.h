#pragma once
// Sticker packs offered by the server and items of the user's media bank.
// Parse with `R::fromJson` (JsonNode or QJsonObject); malformed values throw
// RecordParseError.

#include "models/json/json_node.h"
#include "models/message_parts.h"
#include "models/previews.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

struct StickerPack {
    QString id = {};
    QString name = {};
    // Each sticker carries this pack's id and no size; unlike a sticker inside
    // a message, every entry must name its file and url.
    QList<StickerRef> stickers = {};

    static StickerPack fromJson(const JsonNode& json);
    static StickerPack fromJson(const QJsonObject& json);

    bool operator==(const StickerPack&) const = default;
};

struct MediaBankItem {
    QString id = {};
    // The media kind.
    QString type = {};
    MediaInfo media = {};
    QDateTime createdAt = {};

    static MediaBankItem fromJson(const JsonNode& json);
    static MediaBankItem fromJson(const QJsonObject& json);

    bool operator==(const MediaBankItem&) const = default;
};
