#pragma once
// One picture or video of a full-screen gallery, as every opener hands it
// over: a chat message's media, a grid cell, an avatar, a single viewer.

#include "models/message_parts.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct GalleryMediaItem {
    // The chat message that carried the media; "" for avatars and single
    // viewers. Reply and Forward need it.
    QString messageId = {};
    // "video", or anything else for a picture.
    QString type = QStringLiteral("image");
    MediaInfo media = {};
    // A file on this computer holding the media: shown instead of a
    // download, and then there is nothing to copy or save.
    std::optional<QString> localPath = {};
    std::optional<QDateTime> createdAt = {};
    std::optional<QString> senderId = {};

    bool isVideo() const { return type == QLatin1String("video"); }
    bool operator==(const GalleryMediaItem&) const = default;
};

using GalleryMediaItems = QList<GalleryMediaItem>;
