#pragma once
// Everything the bubble of one list row draws from: layout kind, grouping,
// margins, corners, widths, colours, texts, meta row, quote, reaction chips
// and the content cell's sizes and sources. Computed once per change of the
// message, its neighbours, the chat width or a watched switch; QML binds it.

#include "core/message_text/bubble_rules.h"
#include "core/message_text/chat_media_thumbnail_layout.h"
#include "core/message_text/message_meta.h"
#include "models/app_user.h"
#include "models/message.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <optional>

// What every row of one list shares.
struct BubbleRowContext {
    QString signedInUserId;
    double chatWidth = 600;
    double screenWidth = 600;
    PreviewSwitches switches;
    bool compactThumbnails = false;
    bool groupConversation = false;
    double devicePixelRatio = 1;
    QDateTime now;  // for the time texts; the clock when invalid
    // The zone of the time texts; the system's when invalid. A list looks it
    // up once per build: the lookup reads the system's settings each time.
    QTimeZone timeZone;
    std::function<std::optional<AppUser>(const QString&)> userById;
    QString fallbackSenderName;  // "Message" in the active language
    // The language of the time texts and its word for "now"; US English when empty.
    QString localeName;
    QString nowLabel;

    bool sameLayoutInputs(const BubbleRowContext& other) const;
};

// Which renderer draws a text (the message text widgets' modes).
enum class BubbleTextMode { chat, linkify, formatted, plain };

struct BubbleRowLayout {
    BubbleLayoutKind kind = BubbleLayoutKind::framed;
    bool isMine = false;
    bool groupStart = true;
    bool groupEnd = true;
    bool showSenderName = false;
    QString senderName;
    bool senderIsBot = false;
    bool impliedRead = false;
    bool emojiOnly = false;
    bool frameless = false;
    bool reactionsBelowMeta = false;
    PreviewFlags previews;
    BubbleEdges margin;
    BubbleCorners radii;
    double maxBubbleWidth = 0;
    double textMaxWidth = 0;
    QColor fill;
    QColor textColour;
    QColor linkColour;
    QColor translatedColour;
    QColor secondaryColour;
    QString displayText;
    BubbleTextMode textMode = BubbleTextMode::formatted;
    bool decryptFailed = false;
    QString translation;
    QString richText;  // the rich-link layout's text once its card links are out
    BubbleEdges previewMargin;
    double previewMaxWidth = 0;
    // The meta row: due at a group's end or for an edited message.
    bool metaDue = false;
    MetaRowContent meta;
    QString timeText;
    // Quote.
    bool hasReply = false;
    QString replyMessageId;
    QString replyName;
    QString replyPreview;
    QString replyType;
    QString replyThumb;
    bool replyThumbRight = false;
    bool replyStickerPreview = false;
    QList<ReactionSummaryEntry> reactions;
    // Content.
    ChatMediaThumbnailLayout thumbnail;
    QString mediaReference;
    bool playBadge = false;
    bool isPdf = false;
    double stickerSide = 0;
    QString stickerReference;
    QList<EmojiOnlyCell> emojiCells;
    bool liveLocation = false;
    bool liveActive = false;
    bool liveStoppable = false;

    bool operator==(const BubbleRowLayout&) const = default;
};

// A bubble's time text in the list's language.
QString bubbleTimeText(const QDateTime& time, const QDateTime& now, const QTimeZone& zone,
                       const BubbleRowContext& context);

class MessageBubbleLayout {
public:
    // `older` and `newer` are the list neighbours (none at the ends).
    static BubbleRowLayout compute(const Message& message, const Message* older,
                                   const Message* newer, bool impliedRead,
                                   const BubbleRowContext& context);

    // The layout as QML reads it (role values).
    static QVariantMap bubbleMap(const BubbleRowLayout& layout);
    static QVariantMap metaMap(const BubbleRowLayout& layout);
    static QVariantMap replyMap(const BubbleRowLayout& layout);
    static QVariantList reactionList(const BubbleRowLayout& layout);
    static QVariantMap contentMap(const Message& message, const BubbleRowLayout& layout);
};
