// The bubble layout as role values: plain maps and lists QML binds to.
#include "core/media/media_file_types.h"
#include "screens/chat/message_bubble_layout.h"

#include <QVariantList>

namespace {

// The key names are what QML reads, so renaming one here breaks its bindings without a compile
// error.
QVariantMap edges(const BubbleEdges& e) {
    return {{"left", e.left}, {"top", e.top}, {"right", e.right}, {"bottom", e.bottom}};
}

QVariantMap corners(const BubbleCorners& c) {
    return {{"topLeft", c.topLeft},
            {"topRight", c.topRight},
            {"bottomRight", c.bottomRight},
            {"bottomLeft", c.bottomLeft}};
}

// Framed leaves the switch and shares the final return with values outside the enum. There is no
// default label, so a compiler that checks enum switches can point out a kind added later.
QString kindName(BubbleLayoutKind kind) {
    switch (kind) {
        case BubbleLayoutKind::system:
            return QStringLiteral("system");
        case BubbleLayoutKind::tombstone:
            return QStringLiteral("tombstone");
        case BubbleLayoutKind::richLink:
            return QStringLiteral("richLink");
        case BubbleLayoutKind::frameless:
            return QStringLiteral("frameless");
        case BubbleLayoutKind::framed:
            break;
        case BubbleLayoutKind::replyWrappedSticker:
            return QStringLiteral("replyWrappedSticker");
    }
    return QStringLiteral("framed");
}

// Built like kindName: formatted, which is also the struct's default mode, falls through to the
// final return.
QString textModeName(BubbleTextMode mode) {
    switch (mode) {
        case BubbleTextMode::chat:
            return QStringLiteral("chat");
        case BubbleTextMode::linkify:
            return QStringLiteral("linkify");
        case BubbleTextMode::formatted:
            break;
        case BubbleTextMode::plain:
            return QStringLiteral("plain");
    }
    return QStringLiteral("formatted");
}

}  // namespace

// Copies finished values and decides nothing itself. Some keys differ from their fields:
// maxBubbleWidth becomes maxWidth, and the three preview flags become filmPreview, videoPreview
// and linkPreview. impliedRead is not passed on, since compute has already fed it into the meta
// row's inputs.
QVariantMap MessageBubbleLayout::bubbleMap(const BubbleRowLayout& l) {
    return {{"kind", kindName(l.kind)},
            {"isMine", l.isMine},
            {"groupStart", l.groupStart},
            {"groupEnd", l.groupEnd},
            {"showSenderName", l.showSenderName},
            {"senderName", l.senderName},
            {"senderIsBot", l.senderIsBot},
            {"emojiOnly", l.emojiOnly},
            {"frameless", l.frameless},
            {"reactionsBelowMeta", l.reactionsBelowMeta},
            {"filmPreview", l.previews.film},
            {"videoPreview", l.previews.video},
            {"linkPreview", l.previews.link},
            {"margin", edges(l.margin)},
            {"radii", corners(l.radii)},
            {"maxWidth", l.maxBubbleWidth},
            {"textMaxWidth", l.textMaxWidth},
            {"fill", l.fill},
            {"textColour", l.textColour},
            {"linkColour", l.linkColour},
            {"translatedColour", l.translatedColour},
            {"secondaryColour", l.secondaryColour},
            {"displayText", l.displayText},
            {"textMode", textModeName(l.textMode)},
            {"decryptFailed", l.decryptFailed},
            {"translation", l.translation},
            {"richText", l.richText},
            {"previewMargin", edges(l.previewMargin)},
            {"previewMaxWidth", l.previewMaxWidth}};
}

QVariantMap MessageBubbleLayout::metaMap(const BubbleRowLayout& l) {
    const MetaRowContent& c = l.meta;
    // The dark grey stands for every colour value other than the two tested below.
    QColor colour = QColor(0xFF49454F);
    if (c.colour == MetaRowColour::white) colour = Qt::white;
    // An alpha of 179 out of 255 is about 0.7, the same strength as the secondary colour compute
    // gives the user's own bubbles.
    if (c.colour == MetaRowColour::whiteOnBubble) colour = QColor(255, 255, 255, 179);
    // A missing receipt becomes -1, and a present one is passed as its enum number, so reordering
    // that enum changes what QML receives. The overMedia key is taken from the content's shadow
    // flag, not from the input of the same name.
    return {{"due", l.metaDue},
            {"empty", c.empty},
            {"edited", c.edited},
            {"showTime", c.showTime},
            {"timeText", l.timeText},
            {"webSearch", c.webSearch},
            {"receiptState", c.receipt ? int(*c.receipt) : -1},
            {"lightTicks", c.lightTicks},
            {"overMedia", c.shadow},
            {"rowColour", colour}};
}

// The keys are there even without a quote, with hasReply false and the texts empty, so bindings do
// not meet undefined values. The quote's colours are picked here from isMine and are not part of
// the layout struct.
QVariantMap MessageBubbleLayout::replyMap(const BubbleRowLayout& l) {
    return {{"hasReply", l.hasReply},
            {"messageId", l.replyMessageId},
            {"name", l.replyName},
            {"preview", l.replyPreview},
            {"type", l.replyType},
            {"thumb", l.replyThumb},
            {"thumbRight", l.replyThumbRight},
            {"stickerPreview", l.replyStickerPreview},
            {"fill", l.isMine ? QColor(0xFFB8D7F8) : QColor(Qt::white)},
            {"bar", l.isMine ? QColor(0xFF6BA3E8) : QColor(0xFF2C6BED)},
            {"nameColour", l.isMine ? QColor(0xFF1C1C1E) : QColor(0xFF2C6BED)},
            {"previewColour", l.isMine ? QColor(0xFF1C1C1E) : QColor(0xFF636366)}};
}

// Keeps the order of the summary. A deleted message gives an empty list, because compute leaves
// its reactions unset.
QVariantList MessageBubbleLayout::reactionList(const BubbleRowLayout& l) {
    QVariantList out;
    for (const ReactionSummaryEntry& e : l.reactions)
        out.append(QVariantMap{{"emoji", e.emoji}, {"count", e.count}, {"mine", e.mine}});
    return out;
}

// Mixes fields of the message with values from its layout, so both arguments must belong to the
// same message. Apart from type, keys appear only for the parts the message carries, and QML must
// allow for the others being absent.
QVariantMap MessageBubbleLayout::contentMap(const Message& m, const BubbleRowLayout& l) {
    QVariantMap out{{"type", m.type}};
    if (m.media) {
        const MediaInfo& media = *m.media;
        // An unknown width or height becomes -1, which keeps it apart from a real 0. A missing
        // duration becomes 0 and cannot be told from a true zero. The thumbnail values are worked
        // out for images and videos only; a file passes the struct's defaults.
        out.insert({{"thumbWidth", l.thumbnail.width},
                    {"thumbHeight", l.thumbnail.height},
                    {"mediaReference", l.mediaReference},
                    {"playBadge", l.playBadge},
                    {"mediaUrl", media.url},
                    {"fileName", media.name.value_or(QString())},
                    {"fileSize", fileSizeLabel(media.size)},
                    {"durationMs", media.durationMs.value_or(0)},
                    {"mediaWidth", int(media.width.value_or(-1))},
                    {"mediaHeight", int(media.height.value_or(-1))},
                    {"isPdf", l.isPdf}});
    }
    if (m.sticker) {
        // Both values stay at their defaults, 0 and empty, unless the message's type is sticker,
        // because compute fills them only then.
        out.insert({{"stickerSide", l.stickerSide}, {"stickerReference", l.stickerReference}});
    }
    if (m.emoji) out.insert({{"emojiPackId", m.emoji->packId}, {"emojiId", m.emoji->id}});
    // The emojiCells key is left out when there are no cells, rather than set to an empty list.
    if (!l.emojiCells.isEmpty()) {
        QVariantList cells;
        for (const EmojiOnlyCell& c : l.emojiCells)
            cells.append(QVariantMap{{"animated", c.animated},
                                     {"glyph", c.glyph},
                                     {"packId", c.packId},
                                     {"emojiId", c.emojiId},
                                     {"key", c.key}});
        out.insert(QStringLiteral("emojiCells"), cells);
    }
    if (m.location) {
        const LocationInfo& loc = *m.location;
        // The map key rounds both coordinates to five decimals: 47.497912 and 19.040236 give
        // "47.49791_19.04024". Positions within about a metre can therefore share a key. The live
        // flags come from the layout and are as old as it is, and a share without an end time
        // passes an invalid date.
        out.insert(
            {{"lat", loc.lat},
             {"lng", loc.lng},
             {"locationLabel", loc.label.value_or(QString())},
             {"mapKey", QStringLiteral("%1_%2").arg(loc.lat, 0, 'f', 5).arg(loc.lng, 0, 'f', 5)},
             {"live", l.liveLocation},
             {"liveActive", l.liveActive},
             {"liveStoppable", l.liveStoppable},
             {"liveSessionId", loc.sessionId.value_or(QString())},
             {"expiresAt", loc.expiresAt.value_or(QDateTime())}});
    }
    if (m.contact) {
        out.insert({{"contactName", m.contact->name},
                    {"phones", m.contact->phones},
                    {"emails", m.contact->emails}});
    }
    // Tests for presence, not content: an empty transcript still sets the key, while a message
    // without one has no such key.
    if (m.transcript) out.insert(QStringLiteral("transcript"), *m.transcript);
    return out;
}
