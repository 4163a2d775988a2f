/*
 * Decides the frame, grouping, spacing and preview cards of a message from its fields, without
 * keeping state. messagePreviewFlags has to run first, since chooseBubbleLayout takes its result
 * and turns to messageUsesNoBubble only when no card shows. isEmojiOnlyMessage and
 * emojiOnlyCellsForText walk the text with the same tests in the same order, so a new kind of
 * piece must be added to both, or a text could pass as emoji-only and lose cells when cut.
 */
#include "core/message_text/bubble_rules.h"

#include "core/emoji/emoji_catalog.h"
#include "core/link_preview/link_preview_text.h"

#include <QRegularExpression>

namespace {

bool bubbleTextBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Anchoring makes the pattern match at `at` or not at all. A plain search would jump ahead to a
// later emoji and skip the text in between.
bool matchesAt(const QRegularExpression& re, const QString& text, int at,
               QRegularExpressionMatch* out) {
    *out = re.match(text, at, QRegularExpression::NormalMatch,
                    QRegularExpression::AnchorAtOffsetMatchOption);
    return out->hasMatch();
}

int whitespaceRunEnd(const QString& text, int at) {
    while (at < text.size() && text[at].isSpace()) ++at;
    return at;
}

// The composer placeholder at `at`, taken as the first code point alone.
std::optional<QString> placeholderIdAt(const QString& text, int at) {
    // A code point above U+FFFF takes two QChars, so the surrogate pair must stay together. The
    // caller has to pass an index inside the text.
    const int length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
    return EmojiCatalog::idFromComposerPlaceholder(text.mid(at, length));
}

QString packFor(const QString& id) {
    return EmojiCatalog::packIdForId(id).value_or(QStringLiteral("yellow_heads"));
}

// These messages neither join a group nor let a neighbour join theirs, as sameBubbleGroup tests
// both sides.
bool standsAlone(const Message& m) {
    return m.deleted || m.type == QLatin1String("system") || m.type == QLatin1String("sticker") ||
           m.type == QLatin1String("emoji") || isEmojiOnlyMessage(m.text);
}

}  // namespace

bool isEmojiOnlyMessage(const std::optional<QString>& text) {
    if (bubbleTextBlank(text)) return false;
    if (EmojiCatalog::isAnimatedEmojiOnlyText(text)) return true;
    const QString t = text->trimmed();
    bool sawEmoji = false;
    int i = 0;
    QRegularExpressionMatch m;
    // Every branch must move `i` forward or leave the function, otherwise the loop would not end.
    while (i < t.size()) {
        if (t[i].isSpace()) {
            i = whitespaceRunEnd(t, i);
            continue;
        }
        if (matchesAt(unicodeEmojiInTextPattern(), t, i, &m)) {
            i = m.capturedEnd();
        } else if (matchesAt(notoEmojiTokenPattern(), t, i, &m) &&
                   EmojiCatalog::isKnownId(m.captured(1))) {
            // A token with an id the catalogue does not know misses this branch, and unless it is
            // a placeholder the whole text stops counting as emoji-only.
            i = m.capturedEnd();
        } else if (placeholderIdAt(t, i)) {
            // Must step by the same length that placeholderIdAt examined.
            i += t[i].isHighSurrogate() ? 2 : 1;
        } else {
            return false;
        }
        sawEmoji = true;
    }
    return sawEmoji;
}

bool sameBubbleGroup(const Message& message, const Message* other) {
    if (!other) return false;
    if (message.senderId != other->senderId) return false;
    return !standsAlone(message) && !standsAlone(*other);
}

bool messageUsesNoBubble(const Message& message) {
    if (message.deleted) return false;
    const QString& type = message.type;
    if (type == QLatin1String("system")) return false;
    // Tested before the types, so a sticker or picture sent as a reply does not count as
    // frameless.
    if (message.replyTo) return false;
    if (type == QLatin1String("sticker") || type == QLatin1String("emoji") ||
        type == QLatin1String("location"))
        return true;
    // A caption needs a bubble to sit in, so only media without text goes frameless.
    if (type == QLatin1String("image") || type == QLatin1String("video"))
        return bubbleTextBlank(message.text);
    if (type == QLatin1String("text")) return isEmojiOnlyMessage(message.text);
    return false;
}

bool isEmojiOnlyFramelessMessage(const Message& message) {
    return message.type == QLatin1String("emoji") ||
           (message.type == QLatin1String("text") && isEmojiOnlyMessage(message.text));
}

bool framelessReactionsBelowMeta(const Message& message) {
    return isEmojiOnlyFramelessMessage(message) || message.type == QLatin1String("sticker");
}

BubbleEdges bubbleRowMargin(bool isMine, bool groupStart, bool groupEnd, bool showSenderName) {
    BubbleEdges e;
    e.left = isMine ? 48 : 12;
    e.right = isMine ? 12 : 48;
    // Inside a group two rows meet with 1 below and 1 above; between groups it is 4 below and 6
    // above, or 8 with a sender name.
    e.top = groupStart ? (showSenderName ? 8 : 6) : 1;
    e.bottom = groupEnd ? 4 : 1;
    return e;
}

BubbleEdges tombstoneMargin(bool isMine, bool groupStart, bool groupEnd) {
    BubbleEdges e = bubbleRowMargin(isMine, groupStart, groupEnd, false);
    // Only the side margins of the normal row survive; both vertical values are replaced, with 2
    // instead of 1 inside a group.
    e.top = groupStart ? 6 : 2;
    e.bottom = groupEnd ? 4 : 2;
    return e;
}

// The far side keeps its default of 18. An own message in the middle of a group gets 4 at both
// right corners and 18 at both left ones.
BubbleCorners bubbleBorderRadius(bool groupStart, bool groupEnd, bool isMine) {
    BubbleCorners c;
    const double top = groupStart ? 18 : 4;
    const double bottom = groupEnd ? 18 : 4;
    if (isMine) {
        c.topRight = top;
        c.bottomRight = bottom;
    } else {
        c.topLeft = top;
        c.bottomLeft = bottom;
    }
    return c;
}

PreviewFlags messagePreviewFlags(const Message& message, const PreviewSwitches& switches) {
    PreviewFlags f;
    if (message.type != QLatin1String("text") || isEmojiOnlyMessage(message.text)) return f;
    // Stored previews can raise a flag even when the text is absent, so an empty string stands in
    // for it here.
    const QString text = message.text.value_or(QString());
    f.film = switches.imdb && (!message.imdbPreviews.isEmpty() || messageTextHasImdbLink(text));
    f.video =
        switches.youtube && (!message.youtubePreviews.isEmpty() || messageTextHasYoutubeLink(text));
    f.link =
        !visibleStoredLinkPreviews(message, switches.instagram, switches.link, switches.tiktok)
             .isEmpty() ||
        messageTextHasVisibleLinkPreview(text, switches.instagram, switches.link, switches.tiktok);
    return f;
}

// The order settles overlaps: a deleted system message stays a system line, and a reply with a
// preview card becomes richLink before the reply is looked at.
BubbleLayoutKind chooseBubbleLayout(const Message& message, const PreviewFlags& flags) {
    if (message.type == QLatin1String("system")) return BubbleLayoutKind::system;
    if (message.deleted) return BubbleLayoutKind::tombstone;
    if (flags.any()) return BubbleLayoutKind::richLink;
    if (!message.replyTo) {
        return messageUsesNoBubble(message) ? BubbleLayoutKind::frameless
                                            : BubbleLayoutKind::framed;
    }
    if (message.type == QLatin1String("sticker")) return BubbleLayoutKind::replyWrappedSticker;
    return BubbleLayoutKind::framed;
}

QList<EmojiOnlyCell> emojiOnlyCellsForText(const QString& text, const QString& messageId) {
    const QString t = text.trimmed();
    QList<EmojiOnlyCell> cells;
    auto animated = [&](const QString& id, int offset) {
        EmojiOnlyCell c;
        c.animated = true;
        c.emojiId = id;
        c.packId = packFor(id);
        // The offset counts QChars in the trimmed text and keeps repeats of one emoji apart: id
        // "a" at 0 and 3 in message "m" gives "frameless-a-m-0" and "frameless-a-m-3".
        c.key = QStringLiteral("frameless-%1-%2-%3").arg(id, messageId).arg(offset);
        return c;
    };
    int i = 0;
    QRegularExpressionMatch m;
    while (i < t.size()) {
        if (t[i].isSpace()) {
            i = whitespaceRunEnd(t, i);
        } else if (matchesAt(unicodeEmojiInTextPattern(), t, i, &m)) {
            EmojiOnlyCell c;
            c.glyph = m.captured(0);
            cells.append(c);
            i = m.capturedEnd();
        } else if (matchesAt(notoEmojiTokenPattern(), t, i, &m) &&
                   EmojiCatalog::isKnownId(m.captured(1))) {
            cells.append(animated(m.captured(1), i));
            i = m.capturedEnd();
        } else if (const auto id = placeholderIdAt(t, i)) {
            cells.append(animated(*id, i));
            i += t[i].isHighSurrogate() ? 2 : 1;
        } else {
            break;
        }
    }
    return cells;
}

QString shownTranslation(const Message& message) {
    if (message.translations.isEmpty()) return {};
    const QString last = message.translations.last().trimmed();
    // Trimming serves only the blank test; the text is returned with its own whitespace. A blank
    // last entry hides the earlier ones.
    return last.isEmpty() ? QString() : message.translations.last();
}

bool isNarrowChatScreen(double screenWidth) {
    // A width of exactly 420 is not narrow.
    return screenWidth < 420;
}

BubbleEdges previewCardMargin(bool narrow, bool isMine) {
    BubbleEdges e;
    // Narrow screens shrink only the far side, from 48 to 32.
    if (narrow) {
        e.left = isMine ? 32 : 12;
        e.right = isMine ? 12 : 32;
    } else {
        e.left = isMine ? 48 : 12;
        e.right = isMine ? 12 : 48;
    }
    return e;
}

double previewCardMaxWidth(bool narrow, double chatWidth, bool isMine) {
    if (!narrow) return 0.65 * chatWidth;
    const BubbleEdges m = previewCardMargin(narrow, isMine);
    // The margins sum to 44 on either side, so a narrow chat 360 wide leaves 316. The wide case
    // takes a share instead: 1,000 gives 650.
    return chatWidth - m.left - m.right;
}
