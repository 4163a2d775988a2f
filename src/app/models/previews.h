#pragma once
// Previews and stickers inside a chat message: page, video and film previews,
// the sticker and the animated emoji. Parse with `R::fromJson` (JsonNode or
// QJsonObject); malformed values throw RecordParseError.

#include "models/json/json_node.h"

#include <QJsonObject>
#include <QString>

#include <optional>

struct LinkPreview {
    QString url = {};
    QString kind = QStringLiteral("link");
    QString title = {};
    std::optional<QString> description = {};
    std::optional<QString> imageUrl = {};
    std::optional<QString> siteName = {};
    std::optional<QString> author = {};

    static LinkPreview fromJson(const JsonNode& json);
    static LinkPreview fromJson(const QJsonObject& json);

    bool operator==(const LinkPreview&) const = default;
};

struct YoutubePreview {
    QString videoId = {};
    QString title = {};
    std::optional<QString> thumbnail = {};
    // The server sends counts as numbers or strings; any value is kept as text.
    std::optional<QString> viewCount = {};
    std::optional<QString> likeCount = {};

    static YoutubePreview fromJson(const JsonNode& json);
    static YoutubePreview fromJson(const QJsonObject& json);

    bool operator==(const YoutubePreview&) const = default;
};

// Every field is text as the film database gives it, year and rating included.
struct ImdbPreview {
    QString imdbId = {};
    QString title = {};
    QString year = {};
    QString released = {};
    QString runtime = {};
    QString genre = {};
    QString actors = {};
    QString plot = {};
    QString country = {};
    std::optional<QString> poster = {};
    std::optional<QString> imdbRating = {};

    static ImdbPreview fromJson(const JsonNode& json);
    static ImdbPreview fromJson(const QJsonObject& json);

    bool operator==(const ImdbPreview&) const = default;
};

struct StickerRef {
    QString packId = {};
    QString file = {};
    // Without a url from the server, the sticker is served by file name.
    QString url = {};
    // Display size the sender chose.
    std::optional<double> size = {};
    std::optional<QString> label = {};

    static StickerRef fromJson(const JsonNode& json);
    static StickerRef fromJson(const QJsonObject& json);
    // "packId", "file", and "size" when set; url and label stay local.
    JsonNode toJsonNode() const;
    QJsonObject toJson() const { return toJsonNode().toQJsonObject(); }

    StickerRef copyWith(double newSize) const;

    bool operator==(const StickerRef&) const = default;
};

struct AnimatedEmojiRef {
    QString packId = {};
    QString id = {};
    std::optional<QString> label = {};

    static AnimatedEmojiRef fromJson(const JsonNode& json);
    static AnimatedEmojiRef fromJson(const QJsonObject& json);
    // "packId", "id", and "label" when set.
    JsonNode toJsonNode() const;
    QJsonObject toJson() const { return toJsonNode().toQJsonObject(); }

    bool operator==(const AnimatedEmojiRef&) const = default;
};
