#pragma once
// The one span model behind every message text view: styled runs, links with
// their full target, Unicode emoji drawn at their own size, animated-emoji
// slots with their keys, and still-emoji slots of the one-line previews. The
// paragraph item lays these out; nothing here draws.
//
//   auto spans = cachedMessageSpans(MessageTextMode::chat, text, font, maxLinkWidth);
//
// A span list depends on the text, the mode, and for links on the font and the
// width a link may use; the cache keeps it for as long as those stay the same.

#include "core/message_text/link_text.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

enum class MessageTextMode {
    chat,       // links, animated-emoji tokens, formatting, Unicode emoji spans
    linkify,    // links and formatting; emoji stay ordinary text
    formatted,  // formatting only
    preview,    // one-line previews: tokens and placeholders as stills, formatting
    plain,      // the text as it stands
};

enum class MessageSpanKind {
    text,
    link,
    unicodeEmoji,   // drawn as text at kUnicodeEmojiSize, centred on its line
    animatedEmoji,  // a slot where the playing emoji goes
    emojiStill,     // a slot for an emoji's still picture
};

inline constexpr double kUnicodeEmojiSize = 17.4;
inline constexpr double kInlineEmojiSize = 20;

struct MessageSpan {
    MessageSpanKind kind = MessageSpanKind::text;
    // What is drawn: the run, the link as shown (maybe shortened), the glyph.
    QString text;
    quint8 styleFlags = 0;  // FormattedSegment flags; links take none
    QString target;         // link: the whole trimmed link that a tap opens
    QString emojiId;        // animated and still slots
    QString asset;          // the animation asset ("assets/emoji/...json")
    QString key;            // animated slots: keeps playback across rebuilds of one text
    double size = 0;        // slots: square side
    double padding = 0;     // slots: space left and right
    int sourceStart = -1;   // where the span's characters start in the text

    bool isSlot() const {
        return kind == MessageSpanKind::animatedEmoji || kind == MessageSpanKind::emojiStill;
    }
    bool operator==(const MessageSpan&) const = default;
};

struct MessageSpanList {
    QList<MessageSpan> spans;
    // A preview that is only animated-emoji tokens: one row of stills, 2 apart.
    bool emojiOnlyRow = false;
    double slotSpacing = 0;
};

// Whether a one-line preview draws rich (emoji stills, formatting): a text
// that is only tokens, holds a known token, holds composer placeholders, or
// has formatting. Otherwise it is shown as plain text.
bool inlineEmojiPreviewCanRenderRich(const QString& text);

// The conversation list's last-message line: the override when given, else
// the preview text in plain form (an emoji message's glyph, tokens as glyphs
// or labels), else the empty text.
QString plainPreviewText(const QString& previewText, const QString& lastMessageType,
                         const QString& lastMessageEmojiId);
QString conversationPreviewLine(const QString& overrideText, const QString& previewText,
                                const QString& lastMessageType, const QString& lastMessageEmojiId,
                                const QString& emptyText);

// Builds the spans of `text`. `measurer` shortens links to `maxLinkWidth`
// (none, or a width <= 0, keeps them whole).
MessageSpanList buildMessageSpans(MessageTextMode mode, const QString& text,
                                  const TextMeasurer* measurer, double maxLinkWidth);

// The same with the links measured in `font`; touches no shared cache, so
// worker threads may call it.
std::shared_ptr<const MessageSpanList> measuredMessageSpans(MessageTextMode mode,
                                                            const QString& text, const QFont& font,
                                                            double maxLinkWidth);

// The same, kept per mode, text, font and link width for the run (bounded by
// total text length), so list rows that come back cost a lookup.
std::shared_ptr<const MessageSpanList> cachedMessageSpans(MessageTextMode mode, const QString& text,
                                                          const QFont& font, double maxLinkWidth);
void clearMessageSpanCache();
// Builds done by cachedMessageSpans since the last clear (tests, benchmarks).
int messageSpanBuildCount();
