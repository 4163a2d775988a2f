/*
 * Works out how one list row is drawn, from a message, its two neighbours and the context the rows
 * share. The kind of bubble is settled first, because the margin, the rich-link text, the meta
 * row's style and the emoji cells are chosen from it. Texts, quote, reactions and content sources
 * then fill the same struct, and the role maps turn it into values QML can bind. No state is kept
 * between calls but one theme; the clock and the system's zone are read only where the context
 * gives none.
 */
#include "screens/chat/message_bubble_layout.h"

#include "core/link_preview/link_preview_text.h"
#include "core/media/media_file_types.h"
#include "core/message_text/chat_text_format.h"
#include "core/message_text/link_text.h"
#include "core/shell/app_theme.h"
#include "core/shell/formatting.h"

#include <QTimeZone>

namespace {

// Built on the first call and shared by later ones, so a row does not construct its own theme.
const AppTheme& theme() {
    static const AppTheme t;
    return t;
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// The chat test comes first, so a text that needs the chat renderer and also holds a link gets
// chat, not linkify. compute narrows the answer for messages that are not plain text.
BubbleTextMode textModeFor(const QString& text) {
    if (textNeedsChatMessageText(text)) return BubbleTextMode::chat;
    if (textContainsUrl(text)) return BubbleTextMode::linkify;
    return BubbleTextMode::formatted;
}

bool isType(const Message& m, const char* type) {
    return m.type == QLatin1String(type);
}

// Which style the meta row takes in a layout: over a picture, on the chat
// background, or inside the bubble.
MetaRowInputs metaInputsFor(const Message& m, const BubbleRowLayout& l) {
    MetaRowInputs in;
    in.isMine = l.isMine;
    in.showTime = l.groupEnd;
    in.impliedRead = l.impliedRead;
    const bool media = isType(m, "image") || isType(m, "video") || isType(m, "location");
    // A frameless picture gets the over-media style, while frameless emoji or a sticker gets the
    // plain background. A framed picture sets neither flag and keeps the style for inside a
    // bubble.
    if (l.kind == BubbleLayoutKind::frameless && media) {
        in.overMedia = true;
    } else if (l.kind == BubbleLayoutKind::frameless || l.kind == BubbleLayoutKind::richLink) {
        in.plainBackground = true;
    }
    return in;
}

// Writes isBot only when the user is found, so the caller must set it beforehand. An empty result
// leaves the row without a name line.
QString senderNameOf(const Message& m, const BubbleRowContext& ctx, bool* isBot) {
    if (!ctx.userById) return {};
    const auto user = ctx.userById(m.senderId);
    if (!user) return {};
    *isBot = user->isBot;
    return user->displayName;
}

}  // namespace

QString bubbleTimeText(const QDateTime& time, const QDateTime& now, const QTimeZone& zone,
                       const BubbleRowContext& context) {
    if (context.localeName.isEmpty()) return formatMessageTime(time, now, zone);
    return formatMessageTime(time, now, zone, context.localeName, context.nowLabel);
}

// Leaves out now, timeZone, userById, localeName and nowLabel. A true result therefore says
// nothing about the time texts or the names looked up through userById.
bool BubbleRowContext::sameLayoutInputs(const BubbleRowContext& o) const {
    return signedInUserId == o.signedInUserId && chatWidth == o.chatWidth &&
           screenWidth == o.screenWidth && switches == o.switches &&
           compactThumbnails == o.compactThumbnails && groupConversation == o.groupConversation &&
           devicePixelRatio == o.devicePixelRatio && fallbackSenderName == o.fallbackSenderName;
}

BubbleRowLayout MessageBubbleLayout::compute(const Message& m, const Message* older,
                                             const Message* newer, bool impliedRead,
                                             const BubbleRowContext& ctx) {
    BubbleRowLayout l;
    // Without the empty check, a message with an empty sender id would count as the user's own
    // while nobody is signed in.
    l.isMine = !ctx.signedInUserId.isEmpty() && m.senderId == ctx.signedInUserId;
    l.groupStart = !sameBubbleGroup(m, older);
    l.groupEnd = !sameBubbleGroup(m, newer);
    l.impliedRead = impliedRead;
    // Looks at the sender alone, not at groupStart: when one sender's messages split into two
    // groups, the name is not repeated above the second.
    const bool olderFromOther = !older || older->senderId != m.senderId;
    if (ctx.groupConversation && !l.isMine && olderFromOther)
        l.senderName = senderNameOf(m, ctx, &l.senderIsBot);
    l.showSenderName = !l.senderName.isEmpty();
    l.emojiOnly = isEmojiOnlyMessage(m.text);
    l.frameless = messageUsesNoBubble(m);
    l.reactionsBelowMeta = framelessReactionsBelowMeta(m);
    // The flags must be ready before the kind, which is chosen from them.
    l.previews = messagePreviewFlags(m, ctx.switches);
    l.kind = chooseBubbleLayout(m, l.previews);
    // A text made only of emoji without a reply is drawn without a frame.
    if (l.kind == BubbleLayoutKind::framed && isType(m, "text") && l.emojiOnly && !m.replyTo)
        l.kind = BubbleLayoutKind::frameless;

    l.margin = l.kind == BubbleLayoutKind::tombstone
                   ? tombstoneMargin(l.isMine, l.groupStart, l.groupEnd)
                   : bubbleRowMargin(l.isMine, l.groupStart, l.groupEnd, l.showSenderName);
    l.radii = bubbleBorderRadius(l.groupStart, l.groupEnd, l.isMine);
    // A chat 600 wide gives a bubble of at most 390 and a text of at most 366.
    l.maxBubbleWidth = 0.65 * ctx.chatWidth;
    l.textMaxWidth = l.maxBubbleWidth - 24;
    const bool narrow = isNarrowChatScreen(ctx.screenWidth);
    l.previewMargin = previewCardMargin(narrow, l.isMine);
    l.previewMaxWidth = previewCardMaxWidth(narrow, ctx.chatWidth, l.isMine);

    if (l.isMine) {
        l.fill = m.failed ? QColor(0xFF9E3A3A) : QColor(0xFF2C6BED);
        l.textColour = Qt::white;
        l.linkColour = QColor(0xFFD4E8FF);
        l.translatedColour = QColor(0xFFFFE894);
        l.secondaryColour = withAlpha(Qt::white, 0.7);
    } else {
        l.fill = QColor(0xFFE9E9EB);
        l.textColour = withAlpha(Qt::black, 0.87);
        l.linkColour = theme().primary;
        l.translatedColour = QColor(0xFFDBB84A);
        l.secondaryColour = theme().onSurfaceVariant;
    }

    const ParsedMessageText parsed = parseMessageDisplayText(m.text);
    // A system row shows its text as stored; other types show the parsed text.
    l.displayText = isType(m, "system") ? m.text.value_or(QString()) : parsed.text;
    l.decryptFailed = isType(m, "text") && parsed.text.isEmpty() && m.encrypted;
    l.textMode = textModeFor(l.displayText);
    // A caption only tells links apart; it never draws emoji spans.
    if (!isType(m, "text") && l.textMode == BubbleTextMode::chat)
        l.textMode =
            textContainsUrl(l.displayText) ? BubbleTextMode::linkify : BubbleTextMode::formatted;
    // Only text, image and video keep links or formatting. A file name or system line holding a
    // link is still drawn plain.
    if (!isType(m, "text") && !isType(m, "image") && !isType(m, "video"))
        l.textMode = BubbleTextMode::plain;
    l.translation = shownTranslation(m);
    if (l.kind == BubbleLayoutKind::richLink) {
        // Trimmed because taking a link out can leave blanks or line breaks at the ends.
        l.richText = stripRichLinks(parsed.text).trimmed();
    }

    // An edited message in the middle of a group gets a meta row too, though metaInputsFor asks
    // for the time only at the group's end.
    l.metaDue = l.groupEnd || m.editedAt.has_value();
    l.meta = ctx.signedInUserId.isEmpty()
                 ? MetaRowContent{}
                 : metaRowContent(m, metaInputsFor(m, l), ctx.signedInUserId);
    if (l.meta.showTime) {
        const QDateTime now = ctx.now.isValid() ? ctx.now : QDateTime::currentDateTimeUtc();
        l.timeText = bubbleTimeText(
            m.createdAt, now, ctx.timeZone.isValid() ? ctx.timeZone : QTimeZone::systemTimeZone(),
            ctx);
    }

    if (m.replyTo) {
        const ReplyRef& r = *m.replyTo;
        l.hasReply = true;
        l.replyMessageId = r.messageId;
        std::optional<AppUser> quoted;
        if (r.senderId && ctx.userById) quoted = ctx.userById(*r.senderId);
        // The fallback name covers a quote without a sender id, a context without a lookup and a
        // user the lookup does not know.
        l.replyName = quoted ? quoted->displayName : ctx.fallbackSenderName;
        l.replyPreview = r.preview;
        l.replyType = r.type;
        const bool hasThumb = replyTypeHasThumb(r.type) && r.thumbUrl && !r.thumbUrl->isEmpty();
        if (hasThumb) l.replyThumb = *r.thumbUrl;
        // The two placements exclude each other: a sticker's thumb sets replyStickerPreview,
        // another type's sets replyThumbRight, and without a thumb both stay false.
        l.replyStickerPreview = hasThumb && r.type == QLatin1String("sticker");
        l.replyThumbRight = hasThumb && !l.replyStickerPreview;
    }

    if (!m.deleted) l.reactions = m.reactionSummary(ctx.signedInUserId);

    if (isType(m, "image") || isType(m, "video")) {
        l.thumbnail = computeChatMediaThumbnailLayout(ctx.compactThumbnails, m.media);
        if (isType(m, "image")) {
            l.mediaReference = imageCellReference(m.media);
        } else {
            const VideoCellPicture picture = videoCellPicture(m.media);
            l.mediaReference = picture.reference;
            l.playBadge = picture.playBadge;
        }
    }
    if (isType(m, "file") && m.media) l.isPdf = isPdfMedia(*m.media);
    if (isType(m, "sticker") && m.sticker) {
        l.stickerSide = stickerSide(m.sticker);
        l.stickerReference = m.sticker->url.isEmpty()
                                 ? QStringLiteral("/api/stickers/file/") + m.sticker->file
                                 : m.sticker->url;
    }
    // Reads the kind after the emoji-only correction above; testing it earlier would miss the
    // texts that correction made frameless.
    if (l.kind == BubbleLayoutKind::frameless && isType(m, "text"))
        l.emojiCells = emojiOnlyCellsForText(m.text.value_or(QString()), m.id);
    if (isType(m, "location") && m.location) {
        l.liveLocation = m.location->isLive;
        const QDateTime now = ctx.now.isValid() ? ctx.now : QDateTime::currentDateTimeUtc();
        // Holds for the moment of now only. Once the share runs out, the layout must be computed
        // again for liveActive and liveStoppable to drop; liveLocation stays true for an ended
        // share.
        l.liveActive = m.location->isLive && m.location->isLiveActive(now);
        l.liveStoppable = l.liveActive && l.isMine;
    }
    return l;
}
