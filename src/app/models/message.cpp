/*
 * Builds chat messages from JSON and answers questions about their receipts and reactions. All
 * parsing entry points end in the JsonNode overload, which hands nested parts to their own record
 * types and throws rather than return a partly filled message. The receipt checks share one search
 * for a receipt from somebody else. The reaction bar is computed from the stored reactions on each
 * call, so there is no cached summary to keep up to date.
 */
#include "models/message.h"

#include "models/json/json_text.h"
#include "models/record_reader.h"

#include <QHash>
#include <QSet>

namespace {

// An attachment that the server may send as a placeholder object without its
// key field; such a placeholder means "no attachment".
template <class R>
std::optional<R> keyedAttachment(const RecordReader& r, QStringView key, QStringView keyField) {
    const JsonNode* v = r.value(key);
    if (!v) return std::nullopt;
    // A value of the wrong type is an error, while an object that merely lacks its key field is
    // not.
    if (!v->isObject())
        RecordReader::fail(key, RecordReader::expected(QStringLiteral("an object"), *v));
    const JsonNode* field = v->find(keyField);
    // A location of {"label": "Home"} has no "lat" and so gives no attachment. One with "lat" but
    // no "lng" passes this test and then fails in the parser.
    if (!field || field->isNull()) return std::nullopt;
    return RecordReader::nested(key, [&] { return R::fromJson(*v); });
}

TranslationMap translationsOf(const RecordReader& r) {
    TranslationMap out;
    const JsonNode* v = r.value(u"translations");
    if (!v) return out;
    if (!v->isObject()) {
        RecordReader::fail(u"translations",
                           RecordReader::expected(QStringLiteral("an object"), *v));
    }
    // Inserting in member order matters, because the map's last() picks the text to show. Values
    // go through jsonTextForm instead of a check that they are texts.
    for (const JsonNode::Member& m : v->members()) out.insert(m.first, jsonTextForm(m.second));
    return out;
}

}  // namespace

Message Message::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    // Prepared ahead of the message because the type check needs statements; a header that is no
    // object is therefore reported before a missing id.
    std::optional<QJsonObject> header;
    if (const JsonNode* h = r.value(u"e2eHeader")) {
        if (!h->isObject()) {
            RecordReader::fail(u"e2eHeader",
                               RecordReader::expected(QStringLiteral("an object"), *h));
        }
        header = h->toQJsonObject();
    }
    // Designated initialisers are evaluated top to bottom, so with several bad fields the first
    // one here is reported. The message's own id skips recurringText: it differs per message and
    // would only push recurring values out of that small cache.
    return Message{
        .id = r.text(u"id"),
        .conversationId = recurringText(r.text(u"conversationId")),
        .senderId = recurringText(r.text(u"senderId")),
        .type = recurringText(r.text(u"type")),
        .text = r.optText(u"text"),
        .media = r.optRecord<MediaInfo>(u"media"),
        .location = keyedAttachment<LocationInfo>(r, u"location", u"lat"),
        .contact = keyedAttachment<ContactInfo>(r, u"contact", u"name"),
        .sticker = keyedAttachment<StickerRef>(r, u"sticker", u"file"),
        .emoji = keyedAttachment<AnimatedEmojiRef>(r, u"emoji", u"id"),
        .replyTo = r.optRecord<ReplyRef>(u"replyTo"),
        .imdbPreviews = r.list<ImdbPreview>(u"imdbPreviews"),
        .youtubePreviews = r.list<YoutubePreview>(u"youtubePreviews"),
        .linkPreviews = r.list<LinkPreview>(u"linkPreviews"),
        .forwarded = r.flag(u"forwarded", false),
        .mentions = r.textList(u"mentions"),
        .editedAt = r.optTime(u"editedAt"),
        .deleted = r.flag(u"deleted", false),
        .deliveredTo = r.list<Receipt>(u"deliveredTo"),
        .readBy = r.list<Receipt>(u"readBy"),
        .reactions = r.list<Reaction>(u"reactions"),
        .transcript = r.optText(u"transcript"),
        .translations = translationsOf(r),
        .createdAt = r.time(u"createdAt"),
        .pending = false,
        .failed = false,
        .encrypted = r.flag(u"encrypted", false),
        .ciphertext = r.optText(u"ciphertext"),
        .e2eHeader = std::move(header),
    };
}

Message Message::fromJson(const QJsonObject& json) {
    return fromJson(JsonNode::fromQJson(json));
}

Message Message::fromJsonText(QByteArrayView json) {
    return fromJson(parseJsonObjectText(json));
}

QString Message::temporaryId(qint64 microsecondsSinceEpoch) {
    // 1500 gives "temp_1500". The prefix must match the one hasTemporaryId looks for, and two
    // calls with the same microsecond give the same id.
    return QStringLiteral("temp_") + QString::number(microsecondsSinceEpoch);
}

Message Message::copyWith(const MessageChanges& changes) const {
    Message copy = *this;
    if (changes.replyTo) copy.replyTo = changes.replyTo;
    if (changes.text) copy.text = changes.text;
    if (changes.transcript) copy.transcript = changes.transcript;
    // The whole map is replaced, not merged, so the caller must pass the existing translations
    // along with the new one.
    if (changes.translations) copy.translations = *changes.translations;
    return copy;
}

std::optional<Receipt> Message::receiptForUser(const QList<Receipt>& receipts,
                                               const QString& userId) {
    for (const Receipt& r : receipts) {
        if (r.userId == userId) return r;
    }
    return std::nullopt;
}

std::optional<Receipt> Message::receiptToOthers(const QList<Receipt>& receipts,
                                                const QString& userId) {
    // Yields nothing when the list is empty or holds only the user's own receipts.
    for (const Receipt& r : receipts) {
        if (r.userId != userId) return r;
    }
    return std::nullopt;
}

bool Message::deliveredToOthers(const QString& userId) const {
    // One other person is enough: in a group this does not mean that everybody has received the
    // message. readByOthers works the same way.
    return receiptToOthers(deliveredTo, userId).has_value();
}

bool Message::readByOthers(const QString& userId) const {
    return receiptToOthers(readBy, userId).has_value();
}

const QStringList& Message::summaryEmoji() {
    // Built once on first use and shared by all callers, hence the const reference.
    static const QStringList emoji{
        QStringLiteral(u"\u2764\uFE0F"),          // red heart with the emoji variation selector
        QStringLiteral(u"\U0001F44D\U0001F3FB"),  // thumbs up, light skin tone
        QStringLiteral(u"\U0001F973"),            // partying face
        QStringLiteral(u"\U0001F923"),            // rolling on the floor laughing
        QStringLiteral(u"\U0001F914"),            // thinking face
        QStringLiteral(u"\U0001F644"),            // face with rolling eyes
        QStringLiteral(u"\U0001F928"),            // face with raised eyebrow
        QStringLiteral(u"\U0001FAE4"),            // face with diagonal mouth
        QStringLiteral(u"\U0001FAE3"),            // face with peeking eye
    };
    return emoji;
}

QList<ReactionSummaryEntry> Message::reactionSummary(const QString& userId) const {
    QList<ReactionSummaryEntry> out;
    if (reactions.isEmpty()) return out;
    QHash<QString, int> counts;
    QSet<QString> mine;
    for (const Reaction& r : reactions) {
        // Indexing creates a missing counter at 0 before the increment. Emoji are compared as
        // exact text, so a thumbs up without the skin tone gets a counter of its own that the bar
        // never shows.
        ++counts[r.emoji];
        if (r.userId == userId) mine.insert(r.emoji);
    }
    // Walking the fixed set instead of the hash gives a stable order. If users a and b both sent
    // the thinking face and a also sent a rocket, viewer a gets a single entry: count 2, thinking
    // face, mine.
    for (const QString& emoji : summaryEmoji()) {
        const int count = counts.value(emoji);
        if (count > 0) out.append({count, emoji, mine.contains(emoji)});
    }
    return out;
}
