#pragma once
// The pure list rules of a conversation's message list (newest first): how
// one message is merged into the list, how an optimistic bubble recognises
// the server's copy of itself, and the one-line quote a reply shows.
#include "models/message.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace message_merge {

// Length of a text reply preview, in UTF-16 code units.
inline constexpr int kReplyPreviewLength = 120;

// Whether `server` is the delivered copy of the optimistic `local`.
bool isSameOutgoing(const Message& local, const Message& server);

// A live share never moves back in time within one session.
SharedOptional<LocationInfo> mergeLocation(const SharedOptional<LocationInfo>& existing,
                                           const SharedOptional<LocationInfo>& incoming);

// Field by field merge of a later copy of the same message.
Message mergeInto(const Message& existing, const Message& incoming);

// A page fetched from the server is a snapshot from when the server answered;
// an event that arrived while it travelled can be newer. `fetched` wins except
// where `shown` is provably later: a newer edit, a later live position of the
// same share, or a deletion.
Message newerOfFetched(const Message& shown, const Message& fetched);

// The list holding `incoming`: merged in place when its id is there,
// otherwise inserted by time. An own server message also removes the
// optimistic or failed bubbles it stands for. `myUserId` empty: signed out.
QList<Message> upsert(const QList<Message>& list, const Message& incoming, const QString& myUserId);

// Newest first; equal times keep their order.
void sortNewestFirst(QList<Message>& list);

QString replyPreviewFromMessage(const Message& message);
std::optional<QString> replyThumbFromMessage(const Message& message);
// Fills an empty reply quote from the quoted message when `list` has it.
Message enrichReplyPreview(const Message& message, const QList<Message>& list);

// Whether `message` is the user's delivered copy of the send `payload`.
// `notBefore`: only messages created at or after it count (none: any time).
// With `afterId` the bound is the server's own time of the message `afterId`
// (the newest it held before the send; empty when it held none), which is
// itself never the copy: times are then compared on the server's clock
// only, and no rule reads this device's clock (`now`).
bool payloadMatchesMessage(const Message& message, const QJsonObject& payload,
                           const QString& userId, const QDateTime& now,
                           const std::optional<QDateTime>& notBefore = std::nullopt,
                           const std::optional<QString>& afterId = std::nullopt);

// What stays of a message the server deleted.
Message tombstoneOf(const Message& message);

// Own messages of `list` the reader has now read (up to `bound` when set).
QList<Message> withReadReceipts(const QList<Message>& list, const QString& myUserId,
                                const QString& readerId, const QDateTime& at,
                                const std::optional<QDateTime>& bound);
QList<Message> withDeliveryReceipts(const QList<Message>& list, const QString& myUserId,
                                    const QString& recipientId, const QDateTime& at);
// The signed-in user's own read of everything others wrote: the server
// tells the other members, not the reader, so the reader's copy learns it
// here (read implies delivered).
QList<Message> withOwnReadReceipts(const QList<Message>& list, const QString& myUserId,
                                   const QDateTime& at);

// An own message that nobody else has received leaves no tombstone.
bool removeInsteadOfTombstone(const Message& message, const QString& userId);

}  // namespace message_merge
