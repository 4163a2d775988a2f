#pragma once
// A chat message as the server sends it (history pages, send
// acknowledgements, realtime events) and as the client builds it for
// optimistic, forwarded and local copies.
//
// Parsing:
//   Message m = Message::fromJsonText(bytes);   // keeps "12" vs "12.0" apart
//   Message m = Message::fromJson(node);        // JsonNode from parseJsonText
//   Message m = Message::fromJson(qjsonObject); // Qt has merged 12.0 into 12
// Each throws RecordParseError (JsonTextError for bytes that are no JSON)
// and never yields a partial message. Unknown keys are ignored.
//
// Building one directly: set id, conversationId, senderId, type and
// createdAt; everything else has its empty default.

#include "models/json/json_node.h"
#include "models/message_parts.h"
#include "models/previews.h"
#include "models/shared_optional.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of the reaction bar under a message.
struct ReactionSummaryEntry {
    int count = 0;
    QString emoji = {};
    bool mine = false;

    bool operator==(const ReactionSummaryEntry&) const = default;
};

// The fields Message::copyWith may replace; a field left empty keeps the
// current value (so none of them can be cleared this way).
struct MessageChanges {
    std::optional<ReplyRef> replyTo = {};
    std::optional<QString> text = {};
    std::optional<QString> transcript = {};
    std::optional<TranslationMap> translations = {};
};

struct Message {
    QString id = {};
    QString conversationId = {};
    QString senderId = {};
    // "text", "image", "video", "audio", "file", "location", "contact",
    // "sticker", "emoji" or "system".
    QString type = {};
    // The body, or the caption of a media message. The parts a message
    // rarely has are shared between copies (see SharedOptional).
    std::optional<QString> text = {};
    SharedOptional<MediaInfo> media = {};
    SharedOptional<LocationInfo> location = {};
    SharedOptional<ContactInfo> contact = {};
    SharedOptional<StickerRef> sticker = {};
    SharedOptional<AnimatedEmojiRef> emoji = {};
    SharedOptional<ReplyRef> replyTo = {};
    QList<ImdbPreview> imdbPreviews = {};
    QList<YoutubePreview> youtubePreviews = {};
    QList<LinkPreview> linkPreviews = {};
    bool forwarded = false;
    // Ids of the users mentioned in the text.
    QStringList mentions = {};
    std::optional<QDateTime> editedAt = {};
    bool deleted = false;
    QList<Receipt> deliveredTo = {};
    QList<Receipt> readBy = {};
    QList<Reaction> reactions = {};
    std::optional<QString> transcript = {};
    // Translated text keyed by target locale, in the order added.
    TranslationMap translations = {};
    QDateTime createdAt = {};
    // Local only: waits for the server's copy (optimistic send or queued retry).
    bool pending = false;
    // Local only: the last delivery attempt failed; also pending.
    bool failed = false;
    bool encrypted = false;
    std::optional<QString> ciphertext = {};
    // The end-to-end envelope header, kept as it came.
    std::optional<QJsonObject> e2eHeader = {};

    static Message fromJson(const JsonNode& json);
    static Message fromJson(const QJsonObject& json);
    static Message fromJsonText(QByteArrayView json);

    // The id of an optimistic copy: "temp_" and the microseconds since the
    // Unix epoch at the moment of sending.
    static QString temporaryId(qint64 microsecondsSinceEpoch);
    bool hasTemporaryId() const { return id.startsWith(QLatin1String("temp_")); }

    // A copy with the given fields replaced; the local flags are kept.
    Message copyWith(const MessageChanges& changes) const;

    // The first receipt of `receipts` from `userId`, in list order.
    static std::optional<Receipt> receiptForUser(const QList<Receipt>& receipts,
                                                 const QString& userId);
    // The first receipt of `receipts` from anyone but `userId`.
    static std::optional<Receipt> receiptToOthers(const QList<Receipt>& receipts,
                                                  const QString& userId);
    bool deliveredToOthers(const QString& userId) const;
    bool readByOthers(const QString& userId) const;

    // The reaction bar for the viewer `userId`: one entry per emoji of the
    // fixed reaction set that has reactions, always in that set's order.
    // Reactions with other emoji are not shown.
    QList<ReactionSummaryEntry> reactionSummary(const QString& userId) const;
    // The emoji the reaction bar shows, in order.
    static const QStringList& summaryEmoji();

    bool operator==(const Message&) const = default;
};
