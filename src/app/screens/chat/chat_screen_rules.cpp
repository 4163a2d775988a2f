/*
 * Answers the chat screen's questions about its messages from the lists passed in, without
 * touching the screen or the controller. Grouping and day sections compare two neighbours, which
 * the visible-message lookups can find past hidden ones. The head checks compare the first entries
 * of a list before and after an update, so they depend on newest-first order. Effects are found by
 * matching text, emoji ids and newly added reactions. The memory of reactions already reported
 * belongs to the caller, which passes the same set to each scan.
 */
#include "screens/chat/chat_screen_rules.h"

#include "core/emoji/emoji_catalog.h"

#include <QHash>
#include <QRegularExpression>

namespace chatrules {

namespace {

// Takes whole ranges, not just characters usually drawn as emoji: the plain arrow U+2192 passes
// too.
bool isEmojiCodePoint(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
           (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 ||
           c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 ||
           (c >= 0x2190 && c <= 0x21FF) || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

// Joiners, variation selectors, skin tones and keycap parts inside emoji.
bool isEmojiModifier(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x20E3 ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

bool groupableType(const QString& type) {
    return type != u"system" && type != u"sticker" && type != u"emoji";
}

// Deleted messages and those that consist of emoji stand alone, whoever sent them.
bool groupable(const Message& m) {
    return !m.deleted && groupableType(m.type) && !isUnicodeEmojiOnly(m.text) &&
           !EmojiCatalog::isAnimatedEmojiOnlyText(m.text);
}

// No media gives no value, so a message that gains a media URL compares as changed in
// hasOwnHeadUpdate.
std::optional<QString> mediaUrl(const Message& m) {
    if (!m.media) return std::nullopt;
    return m.media->url;
}

}  // namespace

bool isUnicodeEmojiOnly(const std::optional<QString>& text) {
    if (!text) return false;
    // Stays false for empty text, spaces or lone modifiers, none of which count as emoji.
    bool any = false;
    // Converted to whole code points, because emoji above U+FFFF take two QChars and would miss
    // the ranges.
    for (char32_t c : text->toUcs4()) {
        // Modifiers are skipped before the emoji test: skin tones also lie inside its first range,
        // and a lone one would otherwise pass.
        if (QChar::isSpace(c) || isEmojiModifier(c)) continue;
        if (!isEmojiCodePoint(c)) return false;
        any = true;
    }
    return any;
}

bool sameBubbleGroup(const Message& a, const Message* b) {
    if (!b) return false;
    return a.senderId == b->senderId && groupable(a) && groupable(*b);
}

bool chatMessageStartsDaySection(const QDateTime& createdAt,
                                 const std::optional<QDateTime>& olderCreatedAt,
                                 const QTimeZone& zone) {
    if (!olderCreatedAt) return true;
    // Both times are moved to the zone before the dates are compared. At UTC+1, 22:30 and 23:30
    // UTC become 23:30 and 00:30, so the later message opens a new day.
    return createdAt.toTimeZone(zone).date() != olderCreatedAt->toTimeZone(zone).date();
}

// Older means a higher index. The pointer refers into `messages` and is valid only while that list
// is unchanged.
const Message* visibleOlderMessage(const QList<Message>& messages, int index,
                                   const QSet<QString>& hidden) {
    for (int i = index + 1; i < messages.size(); ++i)
        if (!hidden.contains(messages[i].id)) return &messages[i];
    return nullptr;
}

const Message* visibleNewerMessage(const QList<Message>& messages, int index,
                                   const QSet<QString>& hidden) {
    // The index is capped at the list size, so one past the end starts at the last message instead
    // of reading outside the list.
    for (int i = std::min(index, int(messages.size())) - 1; i >= 0; --i)
        if (!hidden.contains(messages[i].id)) return &messages[i];
    return nullptr;
}

// Walks from the newest message and moves the anchor with each one that counts. With count 2 and
// the senders me, Ann, me, Ben, Ann, the anchor lands on Ben's message. A count of 0 gives none.
std::optional<QString> newMessagesAnchor(const QList<Message>& messages, int count,
                                         const QString& myId) {
    std::optional<QString> anchor;
    int taken = 0;
    for (const Message& m : messages) {
        if (taken >= count) break;
        if (m.deleted || m.senderId == myId) continue;
        anchor = m.id;
        ++taken;
    }
    return anchor;
}

bool hasOwnHeadUpdate(const QList<Message>& before, const QList<Message>& after,
                      const QString& myId) {
    if (after.isEmpty() || after.first().senderId != myId) return false;
    if (before.isEmpty()) return true;
    const Message& a = before.first();
    const Message& b = after.first();
    // Flags are compared as well as the id, so a pending message that gets sent or fails counts as
    // an update even under the same id.
    if (a.id != b.id || a.pending != b.pending || a.failed != b.failed) return true;
    if (mediaUrl(a) != mediaUrl(b)) return true;
    return a.text != b.text;
}

// Compares only the two heads, so older messages paged in at the far end don't count. With an
// empty `before`, a head from someone else counts as new.
bool hasNewIncomingAtHead(const QList<Message>& before, const QList<Message>& after,
                          const QString& myId) {
    if (after.isEmpty()) return false;
    if (!before.isEmpty() && before.first().id == after.first().id) return false;
    return after.first().senderId != myId;
}

bool headEntersAnimated(const QList<Message>& previous, const QList<Message>& next,
                        const QString& myId) {
    if (next.isEmpty()) return false;
    const Message& head = next.first();
    // Searches the whole previous list, not just its head, so a known message that moves to the
    // front is not animated again.
    for (const Message& m : previous)
        if (m.id == head.id) return false;
    // The server's copy may carry a new id, so the replacement is recognised by both heads being
    // the user's own and the previous one still pending. An empty myId skips this test.
    if (!previous.isEmpty() && previous.first().pending && !myId.isEmpty() &&
        previous.first().senderId == myId && head.senderId == myId)
        return false;
    return true;
}

bool messageHasPartyFace(const Message& message) {
    const QString text = message.text.value_or(QString());
    return text.contains(QStringLiteral("\U0001F973")) ||
           text.contains(QStringLiteral(":partying-face:")) ||
           (message.emoji && message.emoji->id == u"partying-face");
}

// Matches "yay", "yaay" and "yaaay" as whole words in any case; "yaaaay" has too many letters. The
// expression is static, so it is built once.
bool messageHasYay(const Message& message) {
    static const QRegularExpression yay(
        QStringLiteral("\\bya{1,3}y\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString text = message.text.value_or(QString());
    return !text.isEmpty() && yay.match(text).hasMatch();
}

bool messageHasHeart(const Message& message) {
    if (message.emoji) {
        const QString& id = message.emoji->id;
        if (id == u"red-heart" || id == u"heart" || id == u"fire-heart") return true;
    }
    const QString text = message.text.value_or(QString());
    // The bare U+2764 matches with or without a variation selector after it, and also inside
    // longer joined emoji.
    return text.contains(QStringLiteral(":red-heart:")) ||
           text.contains(QStringLiteral(":heart:")) || text.contains(QChar(0x2764));
}

// Compares reactions message by message through an id lookup and adds what it reports to
// `seenKeys`. A reaction that is removed and added again therefore sets off nothing the second
// time.
ReactionEffects scanReactionEffects(const QList<Message>& before, const QList<Message>& after,
                                    QSet<QString>& seenKeys) {
    ReactionEffects effects;
    QHash<QString, const Message*> earlier;
    earlier.reserve(before.size());
    // The pointers refer into `before`, which stays unchanged during the scan.
    for (const Message& m : before) earlier.insert(m.id, &m);
    for (const Message& m : after) {
        const Message* old = earlier.value(m.id);
        // Messages that weren't in `before` are skipped, so paging in old history with reactions
        // starts no effects.
        if (!old || m.reactions.isEmpty()) continue;
        QSet<QString> had;
        for (const Reaction& r : old->reactions) had.insert(r.userId + u':' + r.emoji);
        for (const Reaction& r : m.reactions) {
            if (had.contains(r.userId + u':' + r.emoji)) continue;
            const QString key = m.id + u':' + r.userId + u':' + r.emoji;
            if (seenKeys.contains(key)) continue;
            seenKeys.insert(key);
            if (r.emoji == QStringLiteral("\U0001F973")) effects.confetti = true;
            QString bare = r.emoji;
            // The heart may come with or without U+FE0F; removing it lets one comparison cover
            // both.
            bare.remove(QChar(0xFE0F));
            if (bare == QString(QChar(0x2764))) effects.hearts = true;
        }
    }
    return effects;
}

// Compares all times instead of taking the first match, so the result doesn't depend on list
// order.
std::optional<QDateTime> newestIncomingAt(const QList<Message>& messages, const QString& myId) {
    std::optional<QDateTime> newest;
    for (const Message& m : messages) {
        if (m.deleted || m.senderId == myId) continue;
        if (!newest || m.createdAt > *newest) newest = m.createdAt;
    }
    return newest;
}

}  // namespace chatrules
