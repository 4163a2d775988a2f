#pragma once
// The chat screen's decisions that depend only on the messages: bubble
// groups, day sections, the new-messages anchor, what counts as a new head
// of the list, and which messages and reactions set off an effect. Lists are
// newest first, as the chat controller keeps them.
#include "models/message.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace chatrules {

// Whether `b` may continue the bubble group of `a`: it exists, has the same
// sender, neither is deleted, neither is a system, sticker or emoji message,
// and neither text is only emoji (Unicode or animated tokens).
bool sameBubbleGroup(const Message& a, const Message* b);
// The text holds nothing but Unicode emoji and spaces.
bool isUnicodeEmojiOnly(const std::optional<QString>& text);

// A message opens a day section when nothing older is shown or the older one
// fell on another local day.
bool chatMessageStartsDaySection(const QDateTime& createdAt,
                                 const std::optional<QDateTime>& olderCreatedAt,
                                 const QTimeZone& zone);

// The first message after `index` (older) / before it (newer) not in `hidden`.
const Message* visibleOlderMessage(const QList<Message>& messages, int index,
                                   const QSet<QString>& hidden);
const Message* visibleNewerMessage(const QList<Message>& messages, int index,
                                   const QSet<QString>& hidden);

// The message above which the divider stands for `count` unread messages:
// the count-th newest non-deleted message from someone else, or the oldest
// such message when fewer are loaded; none without any.
std::optional<QString> newMessagesAnchor(const QList<Message>& messages, int count,
                                         const QString& myId);

// The newest message is the user's own and is new, or changed (pending or
// failed flag, media, text) since `before`.
bool hasOwnHeadUpdate(const QList<Message>& before, const QList<Message>& after,
                      const QString& myId);
// The newest message is new and from someone else.
bool hasNewIncomingAtHead(const QList<Message>& before, const QList<Message>& after,
                          const QString& myId);
// Whether the newest message of `next` should play its enter animation: it is
// new, and not the server's copy replacing the user's own pending message.
bool headEntersAnimated(const QList<Message>& previous, const QList<Message>& next,
                        const QString& myId);

bool messageHasPartyFace(const Message& message);
bool messageHasYay(const Message& message);
bool messageHasHeart(const Message& message);

struct ReactionEffects {
    bool confetti = false;
    bool hearts = false;
};
// Reactions added since `before`, each reported once per screen through
// `seenKeys` ("<messageId>:<userId>:<emoji>").
ReactionEffects scanReactionEffects(const QList<Message>& before, const QList<Message>& after,
                                    QSet<QString>& seenKeys);

// The latest creation time among messages from someone else (deleted ones
// do not count).
std::optional<QDateTime> newestIncomingAt(const QList<Message>& messages, const QString& myId);

}  // namespace chatrules
