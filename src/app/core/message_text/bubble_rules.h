#pragma once
// How one message is laid out in the chat: which layout it takes, whether it
// joins its neighbours' group, its margins and corners, and how an emoji-only
// text is cut into large cells. Pure functions over a Message; the list model
// runs them once per change and QML only binds the results.

#include "models/message.h"

#include <QList>
#include <QString>

#include <optional>

// Whether a text, trimmed, is only Unicode emoji, known animated tokens,
// composer placeholders and whitespace (at least one emoji).
bool isEmojiOnlyMessage(const std::optional<QString>& text);

// Whether `other`, a neighbour of `message` in the list (or none), continues
// the same bubble group.
bool sameBubbleGroup(const Message& message, const Message* other);

// Whether the message is drawn without a bubble frame.
bool messageUsesNoBubble(const Message& message);

bool isEmojiOnlyFramelessMessage(const Message& message);
// Stickers and emoji-only messages stack their time and reactions under the
// cell; media and maps carry the time over the picture.
bool framelessReactionsBelowMeta(const Message& message);

struct BubbleEdges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const BubbleEdges&) const = default;
};

struct BubbleCorners {
    double topLeft = 18;
    double topRight = 18;
    double bottomRight = 18;
    double bottomLeft = 18;
    bool operator==(const BubbleCorners&) const = default;
};

// The wide margin sits on the far side; tighter inside a group.
BubbleEdges bubbleRowMargin(bool isMine, bool groupStart, bool groupEnd, bool showSenderName);
BubbleEdges tombstoneMargin(bool isMine, bool groupStart, bool groupEnd);
// Corners on the message's own side are squared where the group continues.
BubbleCorners bubbleBorderRadius(bool groupStart, bool groupEnd, bool isMine);

struct PreviewSwitches {
    bool imdb = true;
    bool youtube = true;
    bool link = true;
    bool instagram = true;
    bool tiktok = true;
    bool operator==(const PreviewSwitches&) const = default;
};

struct PreviewFlags {
    bool film = false;
    bool video = false;
    bool link = false;
    bool any() const { return film || video || link; }
    bool operator==(const PreviewFlags&) const = default;
};

// Only a text message that is not emoji-only can carry preview cards.
PreviewFlags messagePreviewFlags(const Message& message, const PreviewSwitches& switches);

enum class BubbleLayoutKind { system, tombstone, richLink, frameless, framed, replyWrappedSticker };

BubbleLayoutKind chooseBubbleLayout(const Message& message, const PreviewFlags& flags);

// One cell of an emoji-only text: a Unicode glyph or an animated emoji.
struct EmojiOnlyCell {
    bool animated = false;
    QString glyph;    // Unicode cells
    QString packId;   // animated cells
    QString emojiId;  // animated cells
    QString key;      // "frameless-<id>-<message id>-<offset>" for animated cells
    bool operator==(const EmojiOnlyCell&) const = default;
};

// Scans the trimmed text; the first piece that is not an emoji or whitespace
// ends the scan and the rest is dropped.
QList<EmojiOnlyCell> emojiOnlyCellsForText(const QString& text, const QString& messageId);

// The last translation that is not blank decides whether the block shows:
// empty when there are none or the last one is blank.
QString shownTranslation(const Message& message);

// Rich-link cards: a screen narrower than 420 gives the cards more room.
bool isNarrowChatScreen(double screenWidth);
BubbleEdges previewCardMargin(bool narrow, bool isMine);
double previewCardMaxWidth(bool narrow, double chatWidth, bool isMine);
