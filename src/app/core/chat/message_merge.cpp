/*
 * Decides what a message list looks like after a new copy, a fetched page, a receipt or a
 * deletion. The functions keep no state; apart from the in-place sort they return new values and
 * leave their arguments alone. upsert first drops the pending bubbles that isSameOutgoing pairs
 * with an own server message, then either merges by id through mergeInto or inserts by time. Both
 * mergeInto and newerOfFetched leave the location to mergeLocation, so live positions follow one
 * rule.
 */
#include "core/chat/message_merge.h"

#include <QJsonValue>

#include <algorithm>

namespace message_merge {

namespace {

QString trimmedText(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed();
}

// An empty incoming list counts as "not included" and keeps what is there. The result refers to
// one of the arguments, so it must be copied before they go away.
template <class T>
const T& orExisting(const T& incoming, const T& existing) {
    return incoming.isEmpty() ? existing : incoming;
}

// Works on std::optional and SharedOptional parts alike.
template <class Optional>
Optional presentOr(const Optional& incoming, const Optional& existing) {
    return incoming ? incoming : existing;
}

bool hasReceiptFrom(const QList<Receipt>& receipts, const QString& userId) {
    return std::any_of(receipts.begin(), receipts.end(),
                       [&](const Receipt& r) { return r.userId == userId; });
}

// A payload may name its sticker by file only, while a message is compared by URL. Without a
// "url", the file "a.webp" gives "/api/stickers/file/a.webp".
QString stickerUrlOf(const QJsonObject& sticker) {
    const QString url = sticker.value("url").toString();
    if (!url.isEmpty()) return url;
    return QStringLiteral("/api/stickers/file/") + sticker.value("file").toString();
}

}  // namespace

// The two copies have different ids, so they are paired by sender, type and content. Which content
// counts depends on the type and on what both sides carry.
bool isSameOutgoing(const Message& local, const Message& server) {
    if (local.senderId != server.senderId || local.type != server.type) return false;
    if (local.type == QLatin1String("text"))
        return trimmedText(local.text) == trimmedText(server.text);
    if (local.media && server.media) return local.media->url == server.media->url;
    if (local.sticker && server.sticker) return local.sticker->url == server.sticker->url;
    // Nothing comparable on both sides, as with a location: creation times less than 15 seconds
    // apart must do. 14999 ms apart in either direction matches, 15000 ms does not.
    if (!local.emoji || !server.emoji)
        return std::abs(local.createdAt.msecsTo(server.createdAt)) < 15000;
    return local.emoji->id == server.emoji->id && local.emoji->packId == server.emoji->packId;
}

// Times are compared only within one known session; a share without a session id, or of another
// session, is simply replaced by the incoming one.
SharedOptional<LocationInfo> mergeLocation(const SharedOptional<LocationInfo>& existing,
                                           const SharedOptional<LocationInfo>& incoming) {
    if (!incoming) return existing;
    if (!existing) return incoming;
    if (!existing->sessionId || existing->sessionId != incoming->sessionId) return incoming;
    // A missing update time counts as the oldest possible, so an undated position does not replace
    // one dated after 1970. At equal times the incoming one wins.
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const QDateTime was = existing->updatedAt.value_or(epoch);
    const QDateTime now = incoming->updatedAt.value_or(epoch);
    return now < was ? existing : incoming;
}

// Starts from the incoming copy, so fields not listed here, such as the edit time and the deleted
// flag, come from it as they are. The listed ones fall back to the existing value when the
// incoming copy lacks them, so a sparse copy does not wipe content already loaded.
Message mergeInto(const Message& existing, const Message& incoming) {
    Message m = incoming;
    m.text = presentOr(incoming.text, existing.text);
    m.media = presentOr(incoming.media, existing.media);
    m.contact = presentOr(incoming.contact, existing.contact);
    m.sticker = presentOr(incoming.sticker, existing.sticker);
    m.emoji = presentOr(incoming.emoji, existing.emoji);
    m.replyTo = presentOr(incoming.replyTo, existing.replyTo);
    m.transcript = presentOr(incoming.transcript, existing.transcript);
    m.location = mergeLocation(existing.location, incoming.location);
    m.imdbPreviews = orExisting(incoming.imdbPreviews, existing.imdbPreviews);
    m.youtubePreviews = orExisting(incoming.youtubePreviews, existing.youtubePreviews);
    m.linkPreviews = orExisting(incoming.linkPreviews, existing.linkPreviews);
    m.reactions = orExisting(incoming.reactions, existing.reactions);
    m.translations = orExisting(incoming.translations, existing.translations);
    // The longer receipt list wins, and the incoming one on a tie: with 3 readers known, a copy
    // listing 2 keeps the 3. The lists are not united.
    m.readBy = incoming.readBy.size() >= existing.readBy.size() ? incoming.readBy : existing.readBy;
    return m;
}

// A deletion is final here: a page that still has the message undeleted cannot bring it back.
Message newerOfFetched(const Message& shown, const Message& fetched) {
    if (shown.deleted && !fetched.deleted) return shown;
    Message m = fetched;
    // Text, edit time and mentions move together, because the mentions belong to that wording.
    // With equal edit times the fetched copy stands.
    if (shown.editedAt && (!fetched.editedAt || *shown.editedAt > *fetched.editedAt)) {
        m.text = shown.text;
        m.editedAt = shown.editedAt;
        m.mentions = shown.mentions;
    }
    m.location = mergeLocation(shown.location, fetched.location);
    return m;
}

void sortNewestFirst(QList<Message>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Message& a, const Message& b) { return a.createdAt > b.createdAt; });
}

QList<Message> upsert(const QList<Message>& list, const Message& incoming,
                      const QString& myUserId) {
    QList<Message> next;
    next.reserve(list.size() + 1);
    // Only a delivered message of the signed-in user may remove bubbles; an optimistic bubble
    // being added must not swallow an earlier one with the same text.
    const bool ownServerCopy = !myUserId.isEmpty() && incoming.senderId == myUserId &&
                               !incoming.hasTemporaryId() && !incoming.pending;
    int found = -1;
    for (const Message& m : list) {
        if (ownServerCopy && m.hasTemporaryId() && m.pending && isSameOutgoing(m, incoming))
            continue;
        // The index counts in the new list, not the old one, since dropped bubbles shift what
        // follows. With a matching bubble first and the message second, the message is found at 0.
        if (m.id == incoming.id) found = int(next.size());
        next.append(m);
    }
    if (found >= 0) {
        // Merged at its old position, even if the incoming copy has another creation time.
        next[found] = mergeInto(next[found], incoming);
        return next;
    }
    // The list is kept newest first, so the new message goes in at its place
    // (before messages of the same time, as a stable sort of it followed by the
    // list would put it) without sorting the whole list again.
    const auto newerFirst = [](const Message& a, const Message& b) {
        return a.createdAt > b.createdAt;
    };
    // The binary search below needs a sorted list, which a merge in place or the caller may not
    // have left. In that case the message goes to the front and all is sorted; being stable, the
    // sort still puts it before messages of the same time.
    if (!std::is_sorted(next.cbegin(), next.cend(), newerFirst)) {
        next.prepend(incoming);
        sortNewestFirst(next);
        return next;
    }
    // Finds the first message that is not newer. With times 50, 40, 30 and an incoming 40, the
    // index is 1, ahead of the equal one.
    const auto at = std::partition_point(next.cbegin(), next.cend(), [&](const Message& m) {
        return m.createdAt > incoming.createdAt;
    });
    next.insert(at - next.cbegin(), incoming);
    return next;
}

// Text is trimmed before it is cut to the limit; other types get a fixed label, a file name or an
// emoji id between colons. An unknown type gives a null string.
QString replyPreviewFromMessage(const Message& m) {
    const QString& type = m.type;
    if (type == QLatin1String("text")) {
        QString text = trimmedText(m.text);
        if (text.size() > kReplyPreviewLength) text.truncate(kReplyPreviewLength);
        // Text that is absent on an encrypted message gets a label, so the quote does not look
        // blank.
        if (text.isEmpty() && m.encrypted) return QStringLiteral("🔒 Encrypted message");
        return text;
    }
    if (type == QLatin1String("image")) return QStringLiteral("📷 Photo");
    if (type == QLatin1String("video")) return QStringLiteral("🎥 Video");
    if (type == QLatin1String("audio")) return QStringLiteral("🎤 Voice message");
    if (type == QLatin1String("file")) {
        const QString name = m.media ? m.media->name.value_or(QString()).trimmed() : QString();
        return QStringLiteral("📎 ") + (name.isEmpty() ? QStringLiteral("File") : name);
    }
    if (type == QLatin1String("location")) return QStringLiteral("📍 Location");
    if (type == QLatin1String("contact")) return QStringLiteral("👤 Contact");
    if (type == QLatin1String("sticker")) return QStringLiteral("Sticker");
    if (type == QLatin1String("emoji"))
        return m.emoji ? u':' + m.emoji->id + u':' : QStringLiteral("Emoji");
    return {};
}

// Photos and videos fall back to the full media URL when there is no thumbnail; types without a
// picture give none.
std::optional<QString> replyThumbFromMessage(const Message& m) {
    if (m.type == QLatin1String("image") || m.type == QLatin1String("video")) {
        if (!m.media) return std::nullopt;
        if (m.media->thumbUrl) return m.media->thumbUrl;
        return m.media->url;
    }
    if (m.type == QLatin1String("sticker") && m.sticker) return m.sticker->url;
    return std::nullopt;
}

// Only a blank preview is filled. Sender, type and thumbnail that the reply already has are kept,
// and the quoted message supplies the rest. When it is not in the list, the message comes back
// unchanged.
Message enrichReplyPreview(const Message& message, const QList<Message>& list) {
    if (!message.replyTo || !message.replyTo->preview.trimmed().isEmpty()) return message;
    const ReplyRef& reply = *message.replyTo;
    auto quoted = std::find_if(list.begin(), list.end(),
                               [&](const Message& m) { return m.id == reply.messageId; });
    if (quoted == list.end()) return message;
    ReplyRef filled;
    filled.messageId = reply.messageId;
    filled.senderId = reply.senderId ? reply.senderId : std::optional<QString>(quoted->senderId);
    filled.preview = replyPreviewFromMessage(*quoted);
    filled.type = reply.type.isEmpty() ? quoted->type : reply.type;
    filled.thumbUrl = reply.thumbUrl ? reply.thumbUrl : replyThumbFromMessage(*quoted);
    Message out = message;
    out.replyTo = filled;
    return out;
}

// First rules out messages that cannot be the copy, by sender, state, id and time, and then
// compares content by type. A payload without a type counts as text.
bool payloadMatchesMessage(const Message& message, const QJsonObject& payload,
                           const QString& userId, const QDateTime& now,
                           const std::optional<QDateTime>& notBefore,
                           const std::optional<QString>& afterId) {
    if (message.senderId != userId) return false;
    if (message.hasTemporaryId() || message.deleted || message.pending) return false;
    if (afterId && message.id == *afterId) return false;
    // An older message with the same text is not this send's copy.
    if (notBefore && message.createdAt < *notBefore) return false;
    const QString type = payload.value("type").toString(QStringLiteral("text"));
    if (message.type != type) return false;
    if (type == QLatin1String("text")) {
        const QJsonValue text = payload.value("text");
        // Without a plain string in the payload there is nothing to compare, so the answer is no.
        if (!text.isString()) return false;
        return trimmedText(message.text) == text.toString().trimmed();
    }
    if (payload.value("media").isObject() && message.media)
        return message.media->url == payload.value("media").toObject().value("url").toString();
    if (payload.value("sticker").isObject() && message.sticker)
        return message.sticker->url == stickerUrlOf(payload.value("sticker").toObject());
    // Content could not be compared, so only time is left. With afterId the checks above have
    // already settled it; otherwise the message must be less than 120 seconds old by this device's
    // clock: at 12:00:00, one from 11:58:01 passes and one from 11:58:00 does not.
    if (afterId) return true;
    return message.createdAt > now.addSecs(-120);
}

// Whatever is not copied stays at its default, so text, media, reactions and receipts are gone.
// The type becomes "text" whatever it was before.
Message tombstoneOf(const Message& message) {
    Message t;
    t.id = message.id;
    t.conversationId = message.conversationId;
    t.senderId = message.senderId;
    t.createdAt = message.createdAt;
    t.type = QStringLiteral("text");
    t.deleted = true;
    return t;
}

// The bound is inclusive: a message created exactly at it counts as read. A reader already listed
// keeps the first receipt and its time, so repeated events change nothing. The user's own reads
// are ignored here.
QList<Message> withReadReceipts(const QList<Message>& list, const QString& myUserId,
                                const QString& readerId, const QDateTime& at,
                                const std::optional<QDateTime>& bound) {
    QList<Message> next = list;
    if (readerId == myUserId) return next;
    for (Message& m : next) {
        if (m.senderId != myUserId || hasReceiptFrom(m.readBy, readerId)) continue;
        if (bound && m.createdAt > *bound) continue;
        m.readBy.append(Receipt{readerId, at});
    }
    return next;
}

// Unlike read receipts there is no time bound: every own message in the list without a receipt
// from this recipient gets one.
QList<Message> withDeliveryReceipts(const QList<Message>& list, const QString& myUserId,
                                    const QString& recipientId, const QDateTime& at) {
    QList<Message> next = list;
    if (recipientId == myUserId) return next;
    for (Message& m : next) {
        if (m.senderId != myUserId || hasReceiptFrom(m.deliveredTo, recipientId)) continue;
        m.deliveredTo.append(Receipt{recipientId, at});
    }
    return next;
}

QList<Message> withOwnReadReceipts(const QList<Message>& list, const QString& myUserId,
                                   const QDateTime& at) {
    QList<Message> next = list;
    if (myUserId.isEmpty()) return next;
    for (Message& m : next) {
        if (m.senderId == myUserId) continue;
        // The two receipts are checked separately, so a message already marked delivered gets only
        // the read receipt and keeps its earlier delivery time.
        if (!hasReceiptFrom(m.deliveredTo, myUserId)) m.deliveredTo.append(Receipt{myUserId, at});
        if (!hasReceiptFrom(m.readBy, myUserId)) m.readBy.append(Receipt{myUserId, at});
    }
    return next;
}

// Pending and failed messages count as not received whatever their receipts say. Messages of other
// senders are never removed this way.
bool removeInsteadOfTombstone(const Message& message, const QString& userId) {
    if (message.senderId != userId) return false;
    return message.pending || message.failed || !message.deliveredToOthers(userId);
}

}  // namespace message_merge
